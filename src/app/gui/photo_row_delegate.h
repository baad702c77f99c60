#pragma once

#include <QStyledItemDelegate>

namespace corvane::app {

// Draws the grid's cells on the background the model gives them even when their row is
// selected: rows of fixes that hold a photo stay fuchsia, the current row included, so the row
// the user just mapped or clicked still shows that it holds one.
class PhotoRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace corvane::app
