#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tracklog/track_point.h"

namespace corvane {

// The fixes of a log cut into runs of neighbours that share MODE and JOURNEY_INDEX (null fields
// read as 0). A journey is thousands of fixes in a row, so a log of millions has only thousands
// of runs: the views of the journey tree and of the landmarks gather their fixes run by run
// instead of judging every fix of the log.
class JourneyRuns {
public:
    struct Run {
        std::uint32_t begin;  // the first fix
        std::uint32_t end;    // one past the last fix
        std::int32_t mode;
        std::int32_t journey;
    };

    JourneyRuns() = default;
    explicit JourneyRuns(std::span<const TrackPoint> fixes);

    // In fix order, without gaps: together they hold every fix once.
    std::span<const Run> runs() const { return runs_; }

    // Fix left the log: the fixes after it move down by one.
    void erase(std::uint32_t fix);

private:
    std::vector<Run> runs_;
};

}  // namespace corvane
