/*
 * Loads gps_log.nav from the working directory into a LogStore and shows its fixes in a table
 * inside a main window, with the count of fixes in the status bar. A load that throws is reported
 * in an error box, open() is called on the store instead, and the status bar says no log was
 * loaded. The grid's columns are hidden and sized from the model's static column rules before the
 * window is shown.
 */
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>

#include <filesystem>

#include "log_table_model.h"
#include "tracklog/log_file_reader.h"

// A first window: the fixes of gps_log.nav in the working directory, in a grid.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));

    // The store is declared before the window, so it is destroyed after the window, the grid and
    // the grid's model that listens to it.
    corvane::LogStore store;
    QString status;
    try {
        store.load(std::filesystem::current_path() / "gps_log.nav");
        status = QStringLiteral("%1 fixes").arg(store.recordCount());
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Corvane"),
                              QString::fromStdString(error.what()));
        store.open();
        status = QStringLiteral("No log loaded");
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvane " CORVANE_VERSION));
    auto* grid = new QTableView(&window);
    // The model's parent is the grid, so it is deleted with the window's widgets.
    auto* model = new corvane::LogTableModel(store, grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < model->columnCount(); ++column) {
        grid->setColumnHidden(column, corvane::LogTableModel::columnHidden(column));
        // A width of 0 leaves the column at the view's default size.
        if (const int width = corvane::LogTableModel::defaultColumnWidth(column); width > 0) {
            grid->setColumnWidth(column, width);
        }
    }
    window.setCentralWidget(grid);
    window.statusBar()->showMessage(status);
    window.resize(1012, 716);
    window.show();
    return QApplication::exec();
}
