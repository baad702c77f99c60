/*
 * Selects the fixes of a time-ordered log that meet filter criteria and hands them to a LogStore
 * as its view. A time-and-speed window is narrowed by binary search over the sorted fixes and then
 * judged fix by fix. Kind and journey criteria are decided once per JourneyRuns run. selectFixes
 * collects ascending rows under an optional progress check that can cancel it, measureFixes
 * computes statistics over those rows, and showFilteredView installs the rows together with a
 * predicate rebuilt from the same criteria.
 */
#include "tracklog/log_filter.h"

#include <algorithm>

#include "tracklog/whole_number.h"

namespace corvane {

namespace {

// Work is checked once per this many fixes: rarely enough to cost nothing, often enough to stop
// within a few milliseconds.
constexpr std::size_t kFixesPerCheck = 1u << 16;

// True when the fix's time lies in [rangeStart, rangeEnd], both ends included, and the speed after
// roundHalfEven lies in [speedLower, speedUpper]: the bounds are compared with that rounded speed,
// not the raw one.
bool inWindow(const FilterCriteria& criteria, const TrackPoint& fix) {
    if (fix.gpsDateTime < criteria.rangeStart || fix.gpsDateTime > criteria.rangeEnd) {
        return false;
    }
    const double speed = roundHalfEven(fix.speed);
    return speed >= criteria.speedLower && speed <= criteria.speedUpper;
}

// Every mode but the window looks at the kind and the journey only, which a run shares.
bool acceptsGroup(const FilterCriteria& criteria, std::int32_t mode, std::int32_t journey) {
    // Any other criteria mode, the window included, accepts nothing here. Kind 0 and negative
    // kinds other than -1 pass neither landmarks nor all track.
    switch (criteria.mode) {
        case kFilterLandmarks:
            return mode == -1;
        case kFilterAllTrack:
            return mode > 0;
        case kFilterKind:
            return mode == criteria.selMode;
        case kFilterJourney:
            return mode == criteria.selMode && journey == criteria.selJourney;
        default:
            return false;
    }
}

// The criteria alone, as the store keeps them for later loads.
LogStore::Predicate plainFilter(const FilterCriteria& criteria) {
    // The criteria are captured by value, so the predicate outlives the caller's object.
    return [criteria](const TrackPoint& fix) { return CDSKestorFilterRecord(criteria, fix); };
}

// Calls visit(begin, end) for each stretch of fixes that may hold accepted ones, in fix order.
template <typename Visit>
void forEachCandidateStretch(std::span<const TrackPoint> fixes, const JourneyRuns& runs,
                             const FilterCriteria& criteria, Visit&& visit) {
    // Relies on fixes sorted by gpsDateTime: first is the first fix at or after rangeStart, last
    // the first after rangeEnd, so one stretch covers the time range and speed is left to the
    // caller.
    if (criteria.mode == kFilterWindow) {
        const auto byTime = [](const TrackPoint& fix, DateTime time) {
            return fix.gpsDateTime < time;
        };
        const auto first =
            std::lower_bound(fixes.begin(), fixes.end(), criteria.rangeStart, byTime);
        const auto last = std::upper_bound(
            first, fixes.end(), criteria.rangeEnd,
            [](DateTime time, const TrackPoint& fix) { return time < fix.gpsDateTime; });
        if (first < last) {
            visit(static_cast<std::uint32_t>(first - fixes.begin()),
                  static_cast<std::uint32_t>(last - fixes.begin()));
        }
        return;
    }
    for (const JourneyRuns::Run& run : runs.runs()) {
        if (acceptsGroup(criteria, run.mode, run.journey)) {
            visit(run.begin, run.end);
        }
    }
}

}  // namespace

bool CDSKestorFilterRecord(const FilterCriteria& criteria, const TrackPoint& fix) {
    if (criteria.mode == kFilterWindow) {
        return inWindow(criteria, fix);
    }
    return acceptsGroup(criteria, fix.mode, fix.journeyIndex);
}

// Exact for runs, an upper bound for the window, whose speed test still rejects fixes; it sizes
// the reserve and is the total given to the progress check.
std::size_t candidateCount(std::span<const TrackPoint> fixes, const JourneyRuns& runs,
                           const FilterCriteria& criteria) {
    std::size_t count = 0;
    forEachCandidateStretch(
        fixes, runs, criteria,
        [&count](std::uint32_t begin, std::uint32_t end) { count += end - begin; });
    return count;
}

std::optional<FilteredView> selectFixes(std::span<const TrackPoint> fixes, const JourneyRuns& runs,
                                        const FilterCriteria& criteria,
                                        const ProgressCheck& check) {
    const std::size_t candidates = candidateCount(fixes, runs, criteria);
    FilteredView view;
    view.rows.reserve(candidates);
    // judged counts every fix visited, accepted or not. Once stopped is set, later stretches are
    // still visited but their loops end at once.
    std::size_t judged = 0;
    bool stopped = false;
    forEachCandidateStretch(fixes, runs, criteria, [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t fix = begin; fix < end && !stopped; ++fix) {
            // A stretch of runs holds accepted fixes only; the window judges each of its fixes.
            if (criteria.mode != kFilterWindow || inWindow(criteria, fixes[fix])) {
                view.rows.push_back(fix);
            }
            // With 200000 candidates the check runs at 65536, 131072 and 196608 judged fixes;
            // false cancels the whole selection.
            if (++judged % kFixesPerCheck == 0 && check) {
                stopped = !check(judged, candidates);
            }
        }
    });
    if (stopped) {
        return std::nullopt;
    }
    // Rows ascend, so the first and last rows carry the earliest and latest accepted times; a null
    // time leaves that bound unset.
    if (!view.rows.empty()) {
        const DateTime first = fixes[view.rows.front()].gpsDateTime;
        const DateTime last = fixes[view.rows.back()].gpsDateTime;
        if (!first.isNull()) {
            view.firstTime = first;
        }
        if (!last.isNull()) {
            view.lastTime = last;
        }
    }
    return view;
}

std::optional<JourneyStatistics> measureFixes(std::span<const TrackPoint> fixes,
                                              std::span<const std::uint32_t> rows, int unit,
                                              const ProgressCheck& check) {
    JourneyStatistics statistics;
    statistics.positions.reserve(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        JourneyStatistic(statistics, fixes[rows[row]], unit);
        // False after any 65536th row discards the partial statistics.
        if ((row + 1) % kFixesPerCheck == 0 && check && !check(row + 1, rows.size())) {
            return std::nullopt;
        }
    }
    settleDistances(statistics);
    roundTotalDistance(statistics);
    return statistics;
}

void showFilteredView(LogStore& store, FilteredView view, const FilterCriteria& criteria,
                      FilterRange& range) {
    // An unset bound keeps the range's previous value.
    if (view.firstTime) {
        range.start = *view.firstTime;
    }
    if (view.lastTime) {
        range.end = *view.lastTime;
    }
    store.showView(std::move(view.rows), plainFilter(criteria));
}

bool LogFiltering(LogStore& store, const FilterCriteria& criteria, int unit,
                  JourneyStatistics& statistics, FilterRange& range) {
    // Closed store: false, with statistics and range left as they were.
    if (!store.isOpen()) {
        return false;
    }
    FilteredView view = selectFixes(store.allFixes(), store.runs(), criteria).value();
    // Must come before showFilteredView, which moves view.rows into the store.
    statistics = measureFixes(store.allFixes(), view.rows, unit).value();
    showFilteredView(store, std::move(view), criteria, range);
    return true;
}

bool LogFilteringWithoutStatistics(LogStore& store, const FilterCriteria& criteria,
                                   FilterRange& range) {
    if (!store.isOpen()) {
        return false;
    }
    showFilteredView(store, selectFixes(store.allFixes(), store.runs(), criteria).value(), criteria,
                     range);
    return true;
}

}  // namespace corvane
