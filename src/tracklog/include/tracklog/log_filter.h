#pragma once

#include <cstdint>

#include "tracklog/date_time.h"
#include "tracklog/journey_statistics.h"
#include "tracklog/log_store.h"
#include "tracklog/track_point.h"

namespace corvane {

// What the view shows: the filter modes of the data module.
enum FilterMode : std::int32_t {
    kFilterLandmarks = -1,
    kFilterAllTrack = 0,
    kFilterKind = 1,
    kFilterJourney = 2,
    kFilterWindow = 3,
};

// The filter state as the predicate reads it.
struct FilterCriteria {
    std::int32_t mode = kFilterAllTrack;
    std::int32_t selMode = 0;
    std::int32_t selJourney = 0;
    // Mode 3: both moments and both speeds are included.
    DateTime rangeStart{};
    DateTime rangeEnd{};
    std::int32_t speedLower = 0;
    std::int32_t speedUpper = 0;
};

// Whether the filter accepts the fix; null fields read as 0. In the window mode the speed is
// rounded half to even, and MODE is not looked at. An unknown mode accepts nothing.
bool CDSKestorFilterRecord(const FilterCriteria& criteria, const TrackPoint& fix);

// The first and last time of the view after a filtering; unchanged fields when the view was empty
// or its end fixes had no time.
struct FilterRange {
    DateTime start;
    DateTime end;
};

// Re-applies the filter to an open store: resets the statistics, lets the predicate judge every
// fix once in time order (each accepted fix feeding the statistics, distances in unit), records
// the range of the new view into range and rounds the total distance. The cursor ends on the
// first fix of the view. A closed store changes nothing. Returns whether the store was open.
bool LogFiltering(LogStore& store, const FilterCriteria& criteria, int unit,
                  JourneyStatistics& statistics, FilterRange& range);

// The same filtering for callers that never show the statistics (the batch tool's exports and
// photo mapping): the view, the cursor and the range come out as LogFiltering leaves them, without
// the cost of the distances.
bool LogFilteringWithoutStatistics(LogStore& store, const FilterCriteria& criteria,
                                   FilterRange& range);

}  // namespace corvane
