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

// The criteria alone, as the store keeps them for later loads.
LogStore::Predicate plainFilter(const FilterCriteria& criteria) {
    return [criteria](const TrackPoint& fix) { return CDSKestorFilterRecord(criteria, fix); };
}

void recordRange(LogStore& store, FilterRange& range) {
    if (store.empty()) {
        return;
    }
    store.last();
    if (!store.current().gpsDateTime.isNull()) {
        range.end = store.current().gpsDateTime;
    }
    store.first();
    if (!store.current().gpsDateTime.isNull()) {
        range.start = store.current().gpsDateTime;
    }
}

// Lets judge decide on every fix once, in time order, then leaves the plain filter in the store:
// judge may refer to its caller's locals, which a later load must not reach.
void refilter(LogStore& store, const FilterCriteria& criteria, LogStore::Predicate judge,
              FilterRange& range) {
    const DisplaySuspension suspension(store);
    store.setFilterPredicate(std::move(judge));
    store.filterOn();
    store.setFilterPredicate(plainFilter(criteria));
    recordRange(store, range);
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
    refilter(
        store, criteria,
        [&criteria, &statistics, unit](const TrackPoint& fix) {
            if (!CDSKestorFilterRecord(criteria, fix)) {
                return false;
            }
            JourneyStatistic(statistics, fix, unit);
            return true;
        },
        range);
    settleDistances(statistics);
    roundTotalDistance(statistics);
    return true;
}

bool LogFilteringWithoutStatistics(LogStore& store, const FilterCriteria& criteria,
                                   FilterRange& range) {
    if (!store.isOpen()) {
        return false;
    }
    refilter(store, criteria, plainFilter(criteria), range);
    return true;
}

}  // namespace corvane
