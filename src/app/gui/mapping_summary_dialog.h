#pragma once

#include <QDialog>

#include "dialog_provider.h"
#include "mapping_summary.h"

class QTableWidget;

namespace corvane::app {

// The end of a mapping run: its counts and every photo in a table (photo, outcome, fix time,
// reason) that scrolls however many photos there were, with buttons to copy the rows and to save
// them as a CSV file.
class MappingSummaryDialog : public QDialog {
    Q_OBJECT

public:
    // dialogs asks where to save and reports a failed save.
    MappingSummaryDialog(QWidget* parent, MappingSummary summary, const QString& caption,
                         DialogProvider::Icon icon, DialogProvider& dialogs);

    QTableWidget* table() const { return table_; }
    // Copy: the selected rows, or all when none is selected, as tab-separated lines.
    void copyRows();
    // Save: asks for a file and writes the whole table as CSV, in full or not at all.
    void saveAsCsv();

private:
    MappingSummary summary_;
    DialogProvider& dialogs_;
    QTableWidget* table_;
};

}  // namespace corvane::app
