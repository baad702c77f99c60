/*
 * Builds the preview shown before a mapping run writes tags. A table shows a MappingPreviewModel
 * that owns the plan, with a count line above it and Check all, Check none, Write tags and Cancel
 * below. The model's checksChanged signal drives showCounts, which rewrites the count line. It
 * also enables Write tags only while at least one photo is checked. The caller reads checks() once
 * the dialog has been accepted.
 */
#include "mapping_preview_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "mapping_preview_model.h"

namespace corvane::app {

namespace {

// Column widths from the font: measuring a thousand rows' contents would delay the table.
void sizeColumns(QTableView& table) {
    const QFontMetrics metrics = table.fontMetrics();
    // Widths come from sample strings in the table's font rather than from the rows, so they cost
    // the same for any plan size. The added constants leave room for cell margins.
    const int time = metrics.horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) + 16;
    // The capture column takes whichever is wider, its header or a time stamp.
    const int captureHeader =
        metrics.horizontalAdvance(
            table.model()
                ->headerData(MappingPreviewModel::kCaptureTime, Qt::Horizontal)
                .toString()) +
        24;
    // The photo column fits about 14 wide letters, e.g. with 'M' 10 px wide it is 10*14+24 = 164
    // px. The outcome column gets no fixed width here; the stretched last section takes the
    // remaining space.
    const std::pair<int, int> widths[] = {
        {MappingPreviewModel::kPhoto, metrics.horizontalAdvance(QLatin1Char('M')) * 14 + 24},
        {MappingPreviewModel::kCaptureTime, std::max(time, captureHeader)},
        {MappingPreviewModel::kFixTime, time},
        {MappingPreviewModel::kGap, metrics.horizontalAdvance(QStringLiteral("-000000")) + 16},
        {MappingPreviewModel::kPosition,
         metrics.horizontalAdvance(QStringLiteral("00.000000 N, 000.000000 E (interpolated)")) +
             16}};
    for (const auto& [column, width] : widths) {
        table.setColumnWidth(column, width);
    }
    table.horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

// The model takes the plan by move and is parented to the dialog, as are the table and the label,
// so all of them live exactly as long as the dialog.
MappingPreviewDialog::MappingPreviewDialog(QWidget* parent, std::vector<PhotoMappingResult> plan,
                                           const QString& caption)
    : QDialog(parent),
      model_(new MappingPreviewModel(std::move(plan), this)),
      table_(new QTableView(this)),
      counts_(new QLabel(this)) {
    setObjectName(QStringLiteral("MappingPreview"));
    setWindowTitle(caption);

    counts_->setObjectName(QStringLiteral("PreviewCounts"));
    counts_->setWordWrap(true);

    table_->setObjectName(QStringLiteral("PreviewTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    // Row height is the font height plus 6 px, so no row is measured from its contents.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    sizeColumns(*table_);

    auto* all = new QPushButton(tr("Check all"), this);
    all->setObjectName(QStringLiteral("ButtonCheckAll"));
    auto* none = new QPushButton(tr("Check none"), this);
    none->setObjectName(QStringLiteral("ButtonCheckNone"));
    auto* buttons = new QDialogButtonBox(this);
    // AcceptRole routes this button's click through accepted, which closes the dialog with accept.
    write_ = buttons->addButton(tr("Write tags"), QDialogButtonBox::AcceptRole);
    write_->setObjectName(QStringLiteral("ButtonWriteTags"));
    buttons->addButton(QDialogButtonBox::Cancel);
    // Check all leaves non-mappable rows unchecked, since checkAll checks only checkable rows.
    connect(all, &QPushButton::clicked, model_, [this] { model_->checkAll(true); });
    connect(none, &QPushButton::clicked, model_, [this] { model_->checkAll(false); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Keeps the count line and the Write tags state in step with every change of a check.
    connect(model_, &MappingPreviewModel::checksChanged, this, &MappingPreviewDialog::showCounts);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(all);
    bottom->addWidget(none);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(counts_);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
    resize(980, 520);
    // Called once here so the counts and the Write tags state are right before any check changes.
    showCounts();
}

const std::vector<bool>& MappingPreviewDialog::checks() const {
    return model_->checks();
}

void MappingPreviewDialog::showCounts() {
    // Every figure is asked of the model each time. For example, 12 photos, 9 mappable and 0
    // checked gives that text and disables Write tags.
    const std::size_t photos = static_cast<std::size_t>(model_->rowCount());
    counts_->setText(tr("%1 photographs, %2 of them can be mapped; %3 checked. Nothing has been "
                        "written yet: \"Write tags\" writes the positions of the checked "
                        "photographs and records them at their fixes.")
                         .arg(photos)
                         .arg(model_->mappableCount())
                         .arg(model_->checkedCount()));
    write_->setEnabled(model_->checkedCount() > 0);
}

}  // namespace corvane::app
