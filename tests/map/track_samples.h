/*
 * Helpers that build TrackSample values for map tests: fixAt fills every field and marks position,
 * altitude and speed as present, and the other two return a copy with one flag changed, so they
 * can be nested around fixAt.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "map/track_sample.h"

namespace corvane::map::test {

// A sample with a position, a time, an altitude and a speed, of journey (mode, journey).
inline TrackSample fixAt(double latitude, double longitude, std::int64_t time,
                         std::int32_t mode = 1, std::int32_t journey = 1, std::int32_t altitude = 0,
                         double speed = 0) {
    TrackSample sample;
    sample.latitude = latitude;
    sample.longitude = longitude;
    sample.time = time;
    sample.mode = mode;
    sample.journey = journey;
    sample.altitude = altitude;
    sample.speed = speed;
    // The photo flag stays clear, so a plain fix holds no photo until withPhoto adds it.
    sample.flags = TrackSample::kHasPosition | TrackSample::kHasAltitude | TrackSample::kHasSpeed;
    return sample;
}

inline TrackSample withoutPosition(TrackSample sample) {
    // The complement is widened to int before the cast; narrowing it back to eight bits clears
    // only the position bit and leaves the other flags as they were.
    sample.flags &= static_cast<std::uint8_t>(~TrackSample::kHasPosition);
    return sample;
}

inline TrackSample withPhoto(TrackSample sample) {
    sample.flags |= TrackSample::kHoldsPhoto;
    return sample;
}

}  // namespace corvane::map::test
