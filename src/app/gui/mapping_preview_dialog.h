#pragma once

#include <QDialog>

#include <vector>

#include "geotag/mapping_result.h"

class QLabel;
class QPushButton;
class QTableView;

namespace corvane::app {

class MappingPreviewModel;

// Before a mapping run writes anything: every photo of the plan in a table with its capture time
// (with the camera's offset), the fix chosen, the gap, the position and the outcome, and a check
// box for each photo the run would map. "Write tags" accepts the dialog with the photos checked;
// Cancel writes nothing.
class MappingPreviewDialog : public QDialog {
    Q_OBJECT

public:
    MappingPreviewDialog(QWidget* parent, std::vector<PhotoMappingResult> plan,
                         const QString& caption);

    MappingPreviewModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QPushButton* writeButton() const { return write_; }
    // One flag per photo of the plan: whether its tags are to be written.
    const std::vector<bool>& checks() const;

private:
    void showCounts();

    MappingPreviewModel* model_;
    QTableView* table_;
    QLabel* counts_;
    QPushButton* write_;
};

}  // namespace corvane::app
