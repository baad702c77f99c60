#include "photo_row_delegate.h"

#include <QColor>

namespace corvane::app {

void PhotoRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QColor>() && background.value<QColor>().isValid()) {
        // The selection is drawn in the highlight colour; make that the cell's own.
        option->palette.setColor(QPalette::Highlight, background.value<QColor>());
    }
}

}  // namespace corvane::app
