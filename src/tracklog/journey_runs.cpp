/*
 * Groups consecutive fixes of one mode and journey into half-open index runs, and keeps those runs
 * in step when a fix is removed.
 */
#include "tracklog/journey_runs.h"

#include <algorithm>

namespace corvane {

JourneyRuns::JourneyRuns(std::span<const TrackPoint> fixes) {
    for (std::uint32_t fix = 0; fix < fixes.size(); ++fix) {
        const TrackPoint& point = fixes[fix];
        if (!runs_.empty() && runs_.back().mode == point.mode &&
            runs_.back().journey == point.journeyIndex) {
            runs_.back().end = fix + 1;
        } else {
            runs_.push_back({fix, fix + 1, point.mode, point.journeyIndex});
        }
    }
}

void JourneyRuns::erase(std::uint32_t fix) {
    // This finds the first run whose end lies past fix. Runs tile the indices in order, so that
    // run holds fix unless fix lies beyond the last run. With runs [0,3) and [3,5), fix 3 gives
    // the second run.
    const auto holder =
        std::upper_bound(runs_.begin(), runs_.end(), fix,
                         [](std::uint32_t at, const Run& run) { return at < run.end; });
    if (holder == runs_.end() || holder->begin > fix) {
        return;
    }
    // Each later run shifts down one index. The holder shrinks and is dropped once it is empty.
    for (auto later = holder + 1; later != runs_.end(); ++later) {
        --later->begin;
        --later->end;
    }
    if (--holder->end == holder->begin) {
        runs_.erase(holder);
    }
}

}  // namespace corvane
