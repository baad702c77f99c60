#pragma once

#include <string>

#include "geotag/gps_coordinate.h"
#include "tracklog/date_time.h"
#include "tracklog/track_point.h"

namespace corvane {

// The position a photo is tagged with: the tags themselves and, for people, the same place in
// signed decimal degrees (north and east positive).
struct PhotoPosition {
    GpsPosition gps;
    double latitude = 0;
    double longitude = 0;
    // Worked out between two fixes rather than taken from one.
    bool interpolated = false;
};

// The fix's own position, its tags exactly as gpsPositionOfFix gives them.
PhotoPosition positionOfFix(const TrackPoint& fix);

// The position at time on the straight line between two fixes, in proportion to the times: time
// lies between before's and after's times, which differ. A track that crosses the 180th meridian
// between them is followed the short way round.
PhotoPosition positionBetween(const TrackPoint& before, const TrackPoint& after, DateTime time);

// "22.543100 N, 113.903400 E": six decimals, about ten centimetres, and the hemisphere letters.
std::string positionText(const PhotoPosition& position);

}  // namespace corvane
