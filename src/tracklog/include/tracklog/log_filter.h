#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tracklog/date_time.h"
#include "tracklog/journey_runs.h"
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

// ---- A filtering in steps, for work done away from the store (on a worker)
// ----------------------- LogFiltering is selectFixes, measureFixes and showFilteredView in a row.
// The first two only read the fixes, so they may run on another thread while nothing changes them;
// the last swaps the result into the store at once.

// Told now and then how far long work got (done of total; a total of 0 while it cannot tell);
// returning false stops the work.
using ProgressCheck = std::function<bool(std::size_t done, std::size_t total)>;

// The fixes a filter accepts, as ascending indices into the log's fixes, and the times of the
// first and the last of them where they have one.
struct FilteredView {
    std::vector<std::uint32_t> rows;
    std::optional<DateTime> firstTime;
    std::optional<DateTime> lastTime;
};

// How many fixes selectFixes looks at for criteria, a measure of its cost: the fixes of the runs
// whose kind and journey qualify, or, in the window mode, those whose time lies in the window
// (fixes are in time order).
std::size_t candidateCount(std::span<const TrackPoint> fixes, const JourneyRuns& runs,
                           const FilterCriteria& criteria);

// The fixes of the log (fixes in time order, cut into runs) that criteria accept, in time order.
// None when check stopped the work.
std::optional<FilteredView> selectFixes(std::span<const TrackPoint> fixes, const JourneyRuns& runs,
                                        const FilterCriteria& criteria,
                                        const ProgressCheck& check = {});

// The statistics of the fixes at rows, taken in their order as LogFiltering takes them, distances
// in unit and the total rounded. None when check stopped the work.
std::optional<JourneyStatistics> measureFixes(std::span<const TrackPoint> fixes,
                                              std::span<const std::uint32_t> rows, int unit,
                                              const ProgressCheck& check = {});

// Shows view, selected from the store's fixes by criteria, as the store's view with the cursor on
// its first fix, and records its range into range.
void showFilteredView(LogStore& store, FilteredView view, const FilterCriteria& criteria,
                      FilterRange& range);

}  // namespace corvane
