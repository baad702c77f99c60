#pragma once

#include <array>
#include <cstdint>

#include "tracklog/track_point.h"

namespace corvane {

// An unsigned EXIF RATIONAL, numerator first.
struct GpsRational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
    bool operator==(const GpsRational&) const = default;
};

// The rational every GPS value is written as: the denominator starts at 1000000 and loses a
// decimal digit while x times it exceeds 2147483640; the numerator is the product rounded half to
// even. Negative, non-finite and oversized values are held at 0 and at the largest numerator.
GpsRational gpsRational(double x);

struct DegreesMinutesSeconds {
    double degrees = 0;
    double minutes = 0;
    double seconds = 0;
};

// Whole degrees, whole minutes, and seconds rounded to the hundredth (half to even). Seconds that
// round up to 60 stay 60, as photos tagged before have them. The sign is dropped: the hemisphere
// is the reference letter's business.
DegreesMinutesSeconds degreesMinutesSeconds(double value);

// Degrees, minutes and seconds of a fix's LATITUDE or LONGITUDE, taken from the field's text as
// the log shows it (15 significant digits); a null field gives zeros.
DegreesMinutesSeconds coordinateOfFix(const TrackPoint& fix, Field field);

// What GPS tags 1 to 4 hold for a fix: each reference letter and its degrees, minutes and seconds.
struct GpsPosition {
    char latitudeRef = 'N';
    std::array<GpsRational, 3> latitude{};
    char longitudeRef = 'E';
    std::array<GpsRational, 3> longitude{};
    bool operator==(const GpsPosition&) const = default;
};

// The reference is 'S' only when NS is exactly "S", else 'N'; likewise 'W' and 'E'.
GpsPosition gpsPositionOfFix(const TrackPoint& fix);

// The tags of a position in signed decimal degrees: north and east are positive.
GpsPosition gpsPositionOfDegrees(double latitude, double longitude);

}  // namespace corvane
