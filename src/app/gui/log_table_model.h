#pragma once

#include <QAbstractTableModel>
#include <QTimer>

#include "tracklog/log_store.h"

namespace corvane {

// The grid's model: one row per fix of the store's view, computed on demand, so a log of a million
// fixes costs the grid nothing until rows are painted. Columns follow the grid's order; the last
// three (RESERVED, MODE, JOURNEY_INDEX) are meant to be hidden by the view.
//
// The grid's header does work for every row whenever the number of rows changes (some 15 ms a
// million rows), so a view of millions of rows is handed to the grid a million rows at a time, one
// step per turn of the event loop, and no turn keeps the UI thread long. The rows shown are always
// the view's first ones, in its order; only the scroll range grows until all are there.
class LogTableModel : public QAbstractTableModel, private LogStoreListener {
    Q_OBJECT

public:
    // The grid gets rowsPerStep more rows per turn of the event loop.
    static constexpr std::size_t kRowsPerStep = 1'000'000;

    explicit LogTableModel(LogStore& store, QObject* parent = nullptr,
                           std::size_t rowsPerStep = kRowsPerStep);
    ~LogTableModel() override;

    static Field columnField(int column);
    static int columnOf(Field field);
    // 0 when the column is as wide as its content and its title.
    static int defaultColumnWidth(int column);
    static bool columnHidden(int column);

    // While a background job works on the log, the grid must not read it: a frozen model shows
    // no rows, and unfreezing shows the log as the job left it.
    void setFrozen(bool frozen);
    bool frozen() const { return frozen_; }
    // Every row of the view is there (none are waiting to be handed over).
    bool complete() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The store's cursor moved while its display was not suspended.
    void cursorRowChanged(int row);

private:
    void viewReset() override;
    void fixesChanged() override;
    void cursorMoved(std::size_t row) override;

    // Store notices may come from a job's worker thread; the model answers them on its own.
    template <typename Notice>
    void onModelThread(Notice&& notice);
    // The rows of the view the grid may show now.
    std::size_t rowsToShow() const;
    void resetRows();
    void addRows();

    LogStore& store_;
    bool frozen_ = false;
    std::size_t rowsPerStep_;
    std::size_t shownRows_ = 0;
    QTimer growth_;
};

}  // namespace corvane
