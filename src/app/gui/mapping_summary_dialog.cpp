/*
 * Shows a MappingSummary in a dialog: a picture and the headline above a read-only table with one
 * line per summary row, and Copy and Save as CSV buttons. The dialog keeps its own copy of the
 * summary, and both buttons format their text from summary_, not from the table's cells. Copy puts
 * the selected rows on the clipboard separated by tabs. Save writes every row as CSV to a file
 * chosen through dialogs.
 */
#include "mapping_summary_dialog.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

#include "error_text.h"
#include "export/file_export.h"
#include "fileio/safe_replace.h"

namespace corvane::app {

namespace {

// Cells can be selected but never edited. The tooltip shows hint when one is given, and otherwise
// the cell's own text, so a long reason can be read in full.
QTableWidgetItem* cell(const QString& text, const QString& hint = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(hint.isEmpty() ? text : hint);
    return item;
}

}  // namespace

MappingSummaryDialog::MappingSummaryDialog(QWidget* parent, MappingSummary summary,
                                           const QString& caption, DialogProvider::Icon icon,
                                           DialogProvider& dialogs)
    : QDialog(parent),
      summary_(std::move(summary)),
      dialogs_(dialogs),
      table_(new QTableWidget(static_cast<int>(summary_.rows.size()), 4, this)) {
    setObjectName(QStringLiteral("MappingSummary"));
    setWindowTitle(caption);

    auto* picture = new QLabel(this);
    picture->setPixmap(messagePicture(icon));
    auto* headline = new QLabel(summary_.headline(), this);
    headline->setObjectName(QStringLiteral("Headline"));
    headline->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(headline, 1);

    table_->setObjectName(QStringLiteral("SummaryTable"));
    table_->setHorizontalHeaderLabels({tr("Photo"), tr("Outcome"), tr("Fix time"), tr("Reason")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    // Each row is the font's height plus 6 pixels, a fixed size that does not depend on the cells'
    // contents.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    for (int row = 0; row < table_->rowCount(); ++row) {
        const MappingSummary::Row& line = summary_.rows[static_cast<std::size_t>(row)];
        // The photo column shows only the file name; the full path goes to the tooltip.
        table_->setItem(row, 0, cell(QFileInfo(line.photo).fileName(), line.photo));
        table_->setItem(row, 1, cell(line.outcome));
        table_->setItem(row, 2, cell(line.fixTime));
        table_->setItem(row, 3, cell(line.reason));
    }
    // Columns first fit their contents, then the last column, the reason, takes whatever width
    // remains.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* copy = buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("ButtonCopy"));
    auto* save = buttons->addButton(tr("Save as CSV..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("ButtonSaveCsv"));
    connect(copy, &QPushButton::clicked, this, &MappingSummaryDialog::copyRows);
    connect(save, &QPushButton::clicked, this, &MappingSummaryDialog::saveAsCsv);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(760, 440);
}

void MappingSummaryDialog::copyRows() {
    std::set<std::size_t> selected;
    // The set sorts the rows and drops duplicates, so copied rows follow the table's order
    // whatever order they were selected in. With nothing selected the set is empty, and table()
    // then copies every row.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        selected.insert(static_cast<std::size_t>(index.row()));
    }
    QGuiApplication::clipboard()->setText(
        summary_.table(QLatin1Char('\t'), {selected.begin(), selected.end()}));
}

void MappingSummaryDialog::saveAsCsv() {
    const auto choice =
        dialogs_.saveFile(this, QStringLiteral("csv|*.csv"), QStringLiteral("mapping.csv"));
    if (!choice) {
        return;
    }
    // withExtension applies ".csv" to the chosen path. If confirmReplace answers no, the method
    // returns without writing.
    const std::filesystem::path target = withExtension(choice->path.toStdString(), ".csv");
    if (!confirmReplace(dialogs_, this, QString::fromStdString(target.string()))) {
        return;
    }
    try {
        replaceFileContents(target, summary_.table(QLatin1Char(',')).toStdString());
    } catch (const std::exception& error) {
        dialogs_.notify(this, errorBoxText(QString::fromStdString(error.what())), windowTitle(),
                        DialogProvider::Icon::Error);
    }
}

}  // namespace corvane::app
