/*
 * Sets up an icon-mode QListView over its own ThumbnailModel, with a delegate that paints every
 * cell at one fixed size; the grid size and the delegate's size hint both come from cellSize(), so
 * layout and painting agree. Painting a cell reads its thumbnail role, which makes the model move
 * that row forward in the decoding queue. Selection changes arrive through currentChanged;
 * selectSilently raises selectingSilently_ around its own change so only the user's changes emit
 * imageSelected.
 */
#include "thumbnail_browser.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "thumbnail_model.h"

namespace corvane::app {

namespace {

const QColor kBackground(240, 251, 255);
const QColor kSelectionFrame(255, 0, 0);
constexpr int kGapAbove = 2;
constexpr int kBorder = 2;
constexpr int kSelectionWidth = 3;

// A cell: the gap above, then the thumbnail inside its border.
QSize cellSize() {
    // With a 93-pixel thumbnail and a 2-pixel border: 93 + 2 * 2 = 97 wide, and 97 + 2 = 99 tall
    // with the gap.
    const int side = ThumbnailBrowser::kThumbnailSide + 2 * kBorder;
    return {side, side + kGapAbove};
}

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return cellSize();
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->fillRect(option.rect, kBackground);
        // The thumbnail's square sits below the gap and inside the border: for a cell at (0, 0) it
        // is 93 x 93 at (2, 4).
        const QRect box(option.rect.left() + kBorder, option.rect.top() + kGapAbove + kBorder,
                        ThumbnailBrowser::kThumbnailSide, ThumbnailBrowser::kThumbnailSide);
        const auto thumbnail = index.data(ThumbnailModel::kThumbnailRole).value<QImage>();
        if (!thumbnail.isNull()) {
            // Fits the image into the square keeping its shape and centres it: a 4000 x 3000 photo
            // becomes 93 x 69, centred vertically.
            QRect target(QPoint(), thumbnail.size().scaled(box.size(), Qt::KeepAspectRatio));
            target.moveCenter(box.center());
            painter->drawImage(target, thumbnail);
        } else {
            // Still decoding, or not decodable: an empty frame keeps the grid's rhythm.
            painter->setPen(QColor(200, 210, 215));
            // A one-pixel pen draws a rectangle one pixel wider and taller than given, so
            // shrinking by one keeps the outline inside the square.
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
        if (option.state.testFlag(QStyle::State_Selected)) {
            // The frame covers the border and the thumbnail's outermost pixel.
            const int overlap = kSelectionWidth - kBorder;
            QPainterPath frame;
            // The outer rectangle is the square grown by the border; the inner one is the square
            // shrunk by 3 - 2 = 1. The path's default odd-even fill paints only the 3-pixel ring
            // between them.
            frame.addRect(box.adjusted(-kBorder, -kBorder, kBorder, kBorder));
            frame.addRect(box.adjusted(overlap, overlap, -overlap, -overlap));
            painter->fillPath(frame, kSelectionFrame);
        }
        // Undoes the pen set for the empty frame, so later cells start from the view's painter
        // state.
        painter->restore();
    }
};

}  // namespace

ThumbnailBrowser::ThumbnailBrowser(QWidget* parent)
    : QListView(parent), model_(new ThumbnailModel(QSize(kThumbnailSide, kThumbnailSide), this)) {
    setModel(model_);
    setItemDelegate(new ThumbnailDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    // The grid equals the cell size and spacing is zero, so cells touch and each border is the
    // only gap between thumbnails.
    setGridSize(cellSize());
    // One size for all rows: the view lays out a thousand photos without asking about each.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kBackground);
    setPalette(colours);

    // currentChanged fires for program and user changes alike; the flag tells them apart, and an
    // invalid index (list emptied) reports nothing.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!selectingSilently_ && current.isValid()) {
                    emit imageSelected(current.row());
                }
            });
}

void ThumbnailBrowser::setPaths(const QStringList& paths) {
    model_->setPaths(paths);
}

const QStringList& ThumbnailBrowser::paths() const {
    return model_->paths();
}

int ThumbnailBrowser::count() const {
    return model_->rowCount();
}

int ThumbnailBrowser::selectedIndex() const {
    const QModelIndex current = currentIndex();
    // A current index can exist without being selected; that counts as no selection.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

QString ThumbnailBrowser::selectedPath() const {
    const int row = selectedIndex();
    // The row comes from this model's own rows, so it indexes the same path list.
    return row < 0 ? QString() : paths()[row];
}

void ThumbnailBrowser::selectSilently(int row) {
    // The flag works because currentChanged is delivered directly during setCurrentIndex, in this
    // thread, before the flag drops again.
    selectingSilently_ = true;
    selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
    selectingSilently_ = false;
}

void ThumbnailBrowser::centreOn(int row) {
    scrollTo(model_->index(row), QAbstractItemView::PositionAtCenter);
}

}  // namespace corvane::app
