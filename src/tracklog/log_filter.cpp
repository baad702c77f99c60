#include "tracklog/log_filter.h"

#include "tracklog/display_suspension.h"
#include "tracklog/whole_number.h"

namespace corvane {

namespace {

bool inWindow(const FilterCriteria& criteria, const TrackPoint& fix) {
    if (fix.gpsDateTime < criteria.rangeStart || fix.gpsDateTime > criteria.rangeEnd) {
        return false;
    }
    const double speed = roundHalfEven(fix.speed);
    return speed >= criteria.speedLower && speed <= criteria.speedUpper;
}

}  // namespace

bool CDSKestorFilterRecord(const FilterCriteria& criteria, const TrackPoint& fix) {
    switch (criteria.mode) {
        case kFilterLandmarks:
            return fix.mode == -1;
        case kFilterAllTrack:
            return fix.mode > 0;
        case kFilterKind:
            return fix.mode == criteria.selMode;
        case kFilterJourney:
            return fix.mode == criteria.selMode && fix.journeyIndex == criteria.selJourney;
        case kFilterWindow:
            return inWindow(criteria, fix);
        default:
            return false;
    }
}

bool LogFiltering(LogStore& store, const FilterCriteria& criteria, int unit,
                  JourneyStatistics& statistics, FilterRange& range) {
    if (!store.isOpen()) {
        return false;
    }
    statistics = JourneyStatistics();
    statistics.positions.reserve(store.allFixes().size());
    DisplaySuspension suspension(store);
    store.setFilterPredicate([&criteria, &statistics, unit](const TrackPoint& fix) {
        if (!CDSKestorFilterRecord(criteria, fix)) {
            return false;
        }
        JourneyStatistic(statistics, fix, unit);
        return true;
    });
    store.filterOff();
    store.filterOn();
    // The predicate refers to this call's locals; a later load must not call it.
    store.setFilterPredicate(
        [criteria](const TrackPoint& fix) { return CDSKestorFilterRecord(criteria, fix); });
    if (!store.empty()) {
        store.last();
        if (!store.current().gpsDateTime.isNull()) {
            range.end = store.current().gpsDateTime;
        }
        store.first();
        if (!store.current().gpsDateTime.isNull()) {
            range.start = store.current().gpsDateTime;
        }
    }
    settleDistances(statistics);
    roundTotalDistance(statistics);
    return true;
}

}  // namespace corvane
