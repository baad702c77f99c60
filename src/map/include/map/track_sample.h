#pragma once

#include <cstdint>
#include <vector>

#include "tracklog/log_store.h"

namespace corvane::map {

// What the map and the profile read of one fix of the view. Copied on the thread that owns the
// log, so that the workers that project and simplify never touch the store.
struct TrackSample {
    enum Flag : std::uint8_t {
        kHasPosition = 1u << 0,
        kHasAltitude = 1u << 1,
        kHasSpeed = 1u << 2,
        kHoldsPhoto = 1u << 3,
    };

    double latitude = 0;  // signed degrees
    double longitude = 0;
    // DateTime seconds; 0 for a fix without a time.
    std::int64_t time = 0;
    double speed = 0;
    std::int32_t altitude = 0;
    std::int32_t mode = 0;
    std::int32_t journey = 0;
    std::uint8_t flags = 0;

    bool has(Flag flag) const { return (flags & flag) != 0; }
    // Landmarks (kind -1) are places, drawn as pins, not part of any journey's line.
    bool landmark() const { return mode == -1; }
};

// One sample per row of the store's view, in view order (index = row).
std::vector<TrackSample> copyView(const LogStore& store);

}  // namespace corvane::map
