/*
 * Turns decimal degrees into degrees, minutes and seconds, and each of these into an unsigned EXIF
 * rational. GpsPosition is built either from a fix's field text and hemisphere letters or from
 * signed degrees. The sign of a coordinate never reaches the rationals; it lives only in the N/S
 * and E/W letter.
 */
#include "geotag/gps_coordinate.h"

#include <cmath>
#include <limits>

#include "tracklog/value_text.h"

namespace corvane {

namespace {

constexpr double kLargestScaledValue = 2147483640.0;
constexpr std::uint32_t kStartDenominator = 1000000;

std::array<GpsRational, 3> rationalTriple(const DegreesMinutesSeconds& position) {
    return {gpsRational(position.degrees), gpsRational(position.minutes),
            gpsRational(position.seconds)};
}

}  // namespace

GpsRational gpsRational(double x) {
    // Zero, negative, NaN and infinite inputs all give 0/1000000.
    if (!(x > 0) || !std::isfinite(x)) {
        return {0, kStartDenominator};
    }
    std::uint32_t denominator = kStartDenominator;
    // The denominator drops by tens until the scaled value fits: 59.99 gives 59990000/1000000,
    // while 5000 falls to 100000 and gives 500000000/100000.
    while (denominator > 1 && x * denominator > kLargestScaledValue) {
        denominator /= 10;
    }
    // nearbyint rounds half to even under the default rounding mode.
    const double numerator = std::nearbyint(x * denominator);
    constexpr double kLargestNumerator = std::numeric_limits<std::uint32_t>::max();
    return {static_cast<std::uint32_t>(std::min(numerator, kLargestNumerator)), denominator};
}

DegreesMinutesSeconds degreesMinutesSeconds(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    // The sign is dropped here, since the hemisphere letter carries it.
    const double magnitude = std::fabs(value);
    const double degrees = std::trunc(magnitude);
    const double minutesWithFraction = (magnitude - degrees) * 60;
    const double minutes = std::trunc(minutesWithFraction);
    // Seconds keep hundredths: 0.5 degrees of minute fraction with 0.123456 minutes left over
    // gives 7.41 seconds.
    const double seconds = std::nearbyint((minutesWithFraction - minutes) * 60 * 100) / 100;
    return {degrees, minutes, seconds};
}

DegreesMinutesSeconds coordinateOfFix(const TrackPoint& fix, Field field) {
    // Text that does not parse as a number counts as 0 degrees.
    return degreesMinutesSeconds(parseLogFloat(fieldText(fix, field)).value_or(0));
}

GpsPosition gpsPositionOfFix(const TrackPoint& fix) {
    // Anything but 'S' counts as north and anything but 'W' counts as east.
    return {fix.ns.is('S') ? 'S' : 'N', rationalTriple(coordinateOfFix(fix, Field::Latitude)),
            fix.ew.is('W') ? 'W' : 'E', rationalTriple(coordinateOfFix(fix, Field::Longitude))};
}

GpsPosition gpsPositionOfDegrees(double latitude, double longitude) {
    return {latitude < 0 ? 'S' : 'N', rationalTriple(degreesMinutesSeconds(latitude)),
            longitude < 0 ? 'W' : 'E', rationalTriple(degreesMinutesSeconds(longitude))};
}

}  // namespace corvane
