/*
 * Turns log fixes into photo positions: signed decimal degrees for computing, alongside the GPS
 * tag values written to photos. positionBetween interpolates linearly in time between two fixes
 * and takes the shorter way across the 180° meridian. positionText prints a position as
 * six-decimal magnitudes with their reference letters.
 */
#include "geotag/photo_position.h"

#include <charconv>
#include <cmath>

#include "tracklog/value_text.h"

namespace corvane {

namespace {

// Degrees in half a turn, the bound of longitude.
constexpr double kHalfTurn = 180;

// A coordinate field as signed degrees: the magnitude of its text, the sign of the reference
// letter the tags would carry.
double signedDegrees(const TrackPoint& fix, Field field, bool negative) {
    // Text that does not parse counts as 0. The sign comes from the reference letter only, so a
    // minus in the text is dropped.
    const double magnitude = std::fabs(parseLogFloat(fieldText(fix, field)).value_or(0));
    // An infinite or NaN magnitude becomes 0.
    return std::isfinite(magnitude) ? (negative ? -magnitude : magnitude) : 0;
}

std::string fixedSixDecimals(double value) {
    char buffer[64];
    // Fixed-point with six decimals: 12.5 gives "12.500000".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

}  // namespace

PhotoPosition positionOfFix(const TrackPoint& fix) {
    PhotoPosition position;
    position.gps = gpsPositionOfFix(fix);
    // The sign follows the reference letter that gpsPositionOfFix chose, so the degrees and the
    // tags agree.
    position.latitude = signedDegrees(fix, Field::Latitude, position.gps.latitudeRef == 'S');
    position.longitude = signedDegrees(fix, Field::Longitude, position.gps.longitudeRef == 'W');
    return position;
}

PhotoPosition positionBetween(const TrackPoint& before, const TrackPoint& after, DateTime time) {
    const PhotoPosition from = positionOfFix(before);
    const PhotoPosition to = positionOfFix(after);
    // share is the fraction of the interval elapsed at time. Fixes at 10:00:00 and 10:01:40 with a
    // photo at 10:00:25 give 25/100 = 0.25.
    const double share = static_cast<double>(before.gpsDateTime.secondsUntil(time)) /
                         static_cast<double>(before.gpsDateTime.secondsUntil(after.gpsDateTime));
    double eastward = to.longitude - from.longitude;
    // Going the short way: from 170 to -170 the raw difference is -340, which becomes +20,
    // eastward across the meridian.
    if (eastward > kHalfTurn) {
        eastward -= 2 * kHalfTurn;
    } else if (eastward < -kHalfTurn) {
        eastward += 2 * kHalfTurn;
    }
    double longitude = from.longitude + eastward * share;
    // Continuing that example with share 0.75 gives 170 + 15 = 185, which wraps to -175.
    if (longitude > kHalfTurn) {
        longitude -= 2 * kHalfTurn;
    } else if (longitude < -kHalfTurn) {
        longitude += 2 * kHalfTurn;
    }
    PhotoPosition position;
    position.latitude = from.latitude + (to.latitude - from.latitude) * share;
    position.longitude = longitude;
    // The tags are rebuilt from the interpolated degrees rather than taken from either fix.
    position.gps = gpsPositionOfDegrees(position.latitude, position.longitude);
    position.interpolated = true;
    return position;
}

std::string positionText(const PhotoPosition& position) {
    // The sign is dropped and the reference letter stands in its place.
    return fixedSixDecimals(std::fabs(position.latitude)) + ' ' + position.gps.latitudeRef + ", " +
           fixedSixDecimals(std::fabs(position.longitude)) + ' ' + position.gps.longitudeRef;
}

}  // namespace corvane
