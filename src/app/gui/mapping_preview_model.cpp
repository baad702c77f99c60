/*
 * Table model over a mapping plan, with one row per PhotoMappingResult. Its columns hold the file
 * name, capture time, fix time, gap, position and outcome, and tooltips carry the full path and
 * the reason. Alongside the plan it keeps one check flag per row. Only rows with a Mapped outcome
 * are checkable; they start checked and change through setData or checkAll. Each change emits
 * checksChanged so that the dialog can refresh its counts.
 */
#include "mapping_preview_model.h"

#include <QFileInfo>

#include <algorithm>

#include "tracklog/date_time.h"

namespace corvane::app {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString timeText(DateTime time) {
    // A null time gives an empty cell rather than a formatted placeholder.
    return time.isNull() ? QString() : text(formatLogDateTime(time));
}

QString cellText(const PhotoMappingResult& result, int column) {
    switch (column) {
        case MappingPreviewModel::kPhoto:
            return QFileInfo(text(result.photo.string())).fileName();
        case MappingPreviewModel::kCaptureTime:
            return timeText(result.matchTime);
        case MappingPreviewModel::kFixTime:
            // The fix time and gap columns are filled only for results that have a chosen fix row.
            return result.row ? timeText(result.fixTime) : QString();
        case MappingPreviewModel::kGap:
            return result.row ? QString::number(*result.gapSeconds()) : QString();
        case MappingPreviewModel::kPosition:
            if (!result.position) {
                return {};
            }
            // An interpolated position keeps its text and gains the suffix " (interpolated)".
            return text(positionText(*result.position)) +
                   (result.position->interpolated ? QStringLiteral(" (interpolated)") : QString());
        case MappingPreviewModel::kOutcome:
            return text(photoOutcomeText(result));
        default:
            return {};
    }
}

// What a cell cannot hold: the whole path, the reason, where the tags go.
QString cellHint(const PhotoMappingResult& result, int column) {
    if (column == MappingPreviewModel::kPhoto) {
        return text(result.photo.string());
    }
    // Columns other than photo and outcome use their cell text as their tooltip.
    if (column != MappingPreviewModel::kOutcome) {
        return cellText(result, column);
    }
    QString hint = text(photoOutcomeText(result));
    // The sidecar and the message are added only when present, giving e.g. "<outcome>; the tags go
    // to <sidecar>: <message>".
    if (!result.sidecar.empty()) {
        hint += QStringLiteral("; the tags go to %1").arg(text(result.sidecar.string()));
    }
    if (!result.message.empty()) {
        hint += QStringLiteral(": ") + text(result.message);
    }
    return hint;
}

}  // namespace

// checked_ holds one flag per plan row, and each mappable row starts checked, so accepting at once
// writes all of them.
MappingPreviewModel::MappingPreviewModel(std::vector<PhotoMappingResult> plan, QObject* parent)
    : QAbstractTableModel(parent), plan_(std::move(plan)), checked_(plan_.size()) {
    for (std::size_t row = 0; row < plan_.size(); ++row) {
        checked_[row] = checkable(row);
    }
}

int MappingPreviewModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(plan_.size());
}

int MappingPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

bool MappingPreviewModel::checkable(std::size_t row) const {
    // Only a Mapped outcome can be checked; the other rows are shown for information.
    return plan_[row].outcome == PhotoOutcome::Mapped;
}

QVariant MappingPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const PhotoMappingResult& result = plan_[row];
    switch (role) {
        case Qt::DisplayRole:
            return cellText(result, index.column());
        case Qt::ToolTipRole:
            return cellHint(result, index.column());
        case Qt::CheckStateRole:
            // Returning no check state for other cells means the view draws no check box there.
            if (index.column() == kPhoto && checkable(row)) {
                return checked_[row] ? Qt::Checked : Qt::Unchecked;
            }
            return {};
        case Qt::TextAlignmentRole:
            // Right-aligns the gap numbers so their digits line up.
            return index.column() == kGap ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant();
        default:
            return {};
    }
}

QVariant MappingPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case kPhoto:
            return tr("Photo");
        case kCaptureTime:
            return tr("Capture time (with offset)");
        case kFixTime:
            return tr("Fix time");
        case kGap:
            return tr("Gap (s)");
        case kPosition:
            return tr("Position");
        case kOutcome:
            return tr("Outcome");
        default:
            return {};
    }
}

Qt::ItemFlags MappingPreviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kPhoto && checkable(static_cast<std::size_t>(index.row()))) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

bool MappingPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Accepts only check-state edits on cells that flags() marks checkable, so rows that are not
    // Mapped cannot be checked through the view.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable)) {
        return false;
    }
    const auto row = static_cast<std::size_t>(index.row());
    checked_[row] = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Emitted after dataChanged, so that the listeners see the new flag.
    emit checksChanged();
    return true;
}

void MappingPreviewModel::checkAll(bool checked) {
    for (std::size_t row = 0; row < plan_.size(); ++row) {
        // Even checkAll(true) leaves every row that is not Mapped unchecked.
        checked_[row] = checked && checkable(row);
    }
    // With an empty plan, rowCount()-1 would be -1, so dataChanged is skipped; checksChanged still
    // fires.
    if (!plan_.empty()) {
        emit dataChanged(index(0, kPhoto), index(rowCount() - 1, kPhoto), {Qt::CheckStateRole});
    }
    emit checksChanged();
}

std::size_t MappingPreviewModel::checkedCount() const {
    // Rows that are not checkable are always false, so this count never exceeds mappableCount.
    return static_cast<std::size_t>(std::count(checked_.begin(), checked_.end(), true));
}

std::size_t MappingPreviewModel::mappableCount() const {
    // Recounted from the outcomes on each call rather than kept in a field.
    std::size_t count = 0;
    for (std::size_t row = 0; row < plan_.size(); ++row) {
        count += checkable(row) ? 1 : 0;
    }
    return count;
}

}  // namespace corvane::app
