/*
 * Shows the fixes of a LogStore as a table model whose rows appear in steps. The constructor
 * registers the model as the store's listener and shows at most rowsPerStep rows. A single-shot
 * timer with zero interval then runs addRows from the event loop, adding one more step each time
 * until every record of the store is shown. Freezing the model or a view reset starts again from
 * the first step. Notices from the store may come from other threads and are moved to the model's
 * thread before they touch the rows.
 */
#include "log_table_model.h"

#include <QColor>
#include <QThread>

#include <algorithm>
#include <array>

#include "tracklog/value_text.h"

namespace corvane {

namespace {

// One entry per column, in display order; a column's number is its position in kColumns, as used
// by columnField and columnOf.
struct Column {
    Field field;
    int width;
    bool hidden;
};

// Numbers and one-letter columns (width 0) take the width of their content and title.
constexpr std::array<Column, kFieldCount> kColumns = {{
    {Field::GpsDateTime, 120, false},
    {Field::Longitude, 0, false},
    {Field::EW, 0, false},
    {Field::Latitude, 0, false},
    {Field::NS, 0, false},
    {Field::Altitude, 0, false},
    {Field::Speed, 0, false},
    {Field::Path, 200, false},
    {Field::FileName, 100, false},
    {Field::Reserved, 0, true},
    {Field::Mode, 0, true},
    {Field::JourneyIndex, 0, true},
}};

bool holdsPhoto(const TrackPoint& fix) {
    const std::string_view name = fix.fileName.view();
    // A fix holds a photo when its file name has any character other than whitespace; a blank name
    // does not count.
    return name.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

}  // namespace

LogTableModel::LogTableModel(LogStore& store, QObject* parent, std::size_t rowsPerStep)
    : QAbstractTableModel(parent),
      store_(store),
      rowsPerStep_(std::max<std::size_t>(rowsPerStep, 1)) {
    growth_.setSingleShot(true);
    growth_.setInterval(0);
    connect(&growth_, &QTimer::timeout, this, &LogTableModel::addRows);
    store_.setListener(this);
    // Example: 25000 records with a step of 1000 show 1000 rows now and reach 25000 after 24 timer
    // rounds.
    shownRows_ = std::min(rowsToShow(), rowsPerStep_);
    if (!complete()) {
        growth_.start();
    }
}

LogTableModel::~LogTableModel() {
    // Clearing the listener keeps the store from calling a destroyed model.
    store_.setListener(nullptr);
}

Field LogTableModel::columnField(int column) {
    // .at throws for a column outside the table.
    return kColumns.at(static_cast<std::size_t>(column)).field;
}

int LogTableModel::columnOf(Field field) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (kColumns[i].field == field) {
            return static_cast<int>(i);
        }
    }
    // -1 when the field has no column.
    return -1;
}

int LogTableModel::defaultColumnWidth(int column) {
    return kColumns.at(static_cast<std::size_t>(column)).width;
}

bool LogTableModel::columnHidden(int column) {
    return kColumns.at(static_cast<std::size_t>(column)).hidden;
}

void LogTableModel::setFrozen(bool frozen) {
    if (frozen == frozen_) {
        return;
    }
    frozen_ = frozen;
    resetRows();
}

bool LogTableModel::complete() const {
    return shownRows_ == rowsToShow();
}

std::size_t LogTableModel::rowsToShow() const {
    // A frozen model or a closed store shows no rows.
    return frozen_ || !store_.isOpen() ? 0 : store_.recordCount();
}

void LogTableModel::resetRows() {
    beginResetModel();
    // Inside the reset the row count is worked out again from the store's current state.
    shownRows_ = std::min(rowsToShow(), rowsPerStep_);
    endResetModel();
    if (!complete()) {
        growth_.start();
    }
}

void LogTableModel::addRows() {
    // Example: 2500 records, a step of 1000 and 2000 rows shown give 2500, so rows 2000 to 2499
    // are inserted.
    const std::size_t rows = std::min(rowsToShow(), shownRows_ + rowsPerStep_);
    // When nothing is added the timer is not restarted, so growth stops.
    if (rows <= shownRows_) {
        return;
    }
    beginInsertRows({}, static_cast<int>(shownRows_), static_cast<int>(rows) - 1);
    shownRows_ = rows;
    endInsertRows();
    if (!complete()) {
        growth_.start();
    } else if (store_.hasCurrent()) {
        // The cursor may have moved to a row that was not there yet.
        emit cursorRowChanged(static_cast<int>(store_.cursorRow()));
    }
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFieldCount;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    // The view may have changed already while its notice waits for a suspension to end.
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || row >= shownRows_ || row >= store_.recordCount()) {
        return {};
    }
    const TrackPoint& fix = store_.viewFix(row);
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(fieldText(fix, columnField(index.column())));
        case Qt::BackgroundRole:
            // Fixes that hold a photo stand out in fuchsia.
            return holdsPhoto(fix) ? QVariant(QColor(255, 0, 255)) : QVariant();
        default:
            return {};
    }
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // Row headers count from 1.
        return section + 1;
    }
    const Field field = columnField(section);
    // The date-time column is titled DATETIME; the other columns take their field's name.
    return field == Field::GpsDateTime
               ? QStringLiteral("DATETIME")
               : QString::fromLatin1(fieldName(field).data(),
                                     static_cast<int>(fieldName(field).size()));
}

template <typename Notice>
void LogTableModel::onModelThread(Notice&& notice) {
    // On the model's thread the notice runs at once; from any other thread it is queued to the
    // model's thread, so row signals are always sent from there.
    if (QThread::currentThread() == thread()) {
        notice();
    } else {
        QMetaObject::invokeMethod(this, std::forward<Notice>(notice), Qt::QueuedConnection);
    }
}

void LogTableModel::viewReset() {
    onModelThread([this] { resetRows(); });
}

void LogTableModel::fixesChanged() {
    onModelThread([this] {
        // Every shown cell is marked changed; no signal is sent when no row is shown.
        if (rowCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    });
}

void LogTableModel::cursorMoved(std::size_t row) {
    onModelThread([this, row] {
        // A row that is not shown yet is reported by addRows once growth completes.
        if (row < shownRows_) {
            emit cursorRowChanged(static_cast<int>(row));
        }
    });
}

}  // namespace corvane
