#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <vector>

#include "geotag/mapping_result.h"

namespace corvane::app {

// The plan of a mapping run as the preview shows it, a row per photo in the run's order: the
// photo with its check box, the capture time with the camera's offset, the fix chosen, the gap in
// seconds, the position that would be written and the outcome. Only photos the run would map can
// be checked; they start checked. Cells are made when asked for, so a thousand photos cost nothing
// until they scroll into sight.
class MappingPreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kPhoto, kCaptureTime, kFixTime, kGap, kPosition, kOutcome, kColumnCount };

    explicit MappingPreviewModel(std::vector<PhotoMappingResult> plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Checks or clears every photo that can be checked.
    void checkAll(bool checked);
    // One flag per photo of the plan: whether its tags are to be written.
    const std::vector<bool>& checks() const { return checked_; }
    std::size_t checkedCount() const;
    std::size_t mappableCount() const;

signals:
    void checksChanged();

private:
    bool checkable(std::size_t row) const;

    std::vector<PhotoMappingResult> plan_;
    std::vector<bool> checked_;
};

}  // namespace corvane::app
