/*
 * Turns the logger's fix records into track points and NAV log text. The time is the record's
 * seconds since 2000-01-01 plus the form's hour offset. Signed coordinates in 1e-7 degrees become
 * magnitudes with hemisphere letters, and altitude and speed are converted to the form's units.
 */
#include "device/fix_conversion.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "tracklog/nav_line.h"

namespace corvane::device {

namespace {

constexpr double kCentimetresPerFoot = 30.48;
constexpr double kKilometresPerMile = 1.609344;

std::int32_t altitudeInUnits(std::int32_t centimetres, LogUnits units) {
    const double perUnit = units == LogUnits::Metric ? 100.0 : kCentimetresPerFoot;
    // In imperial units, 1000 cm gives 1000 / 30.48 = 32.81, rounded to 33 feet.
    return static_cast<std::int32_t>(std::lround(centimetres / perUnit));
}

// Tenths of a km/h are exact in km/h; miles per hour are kept to hundredths, finer than the
// logger measures, so the log does not carry fifteen digits of conversion noise.
double speedValue(std::uint16_t deciKmh, LogUnits units) {
    const double kmh = deciKmh / 10.0;
    if (units == LogUnits::Metric) {
        return kmh;
    }
    // A value of 1234 gives 123.4 km/h, which is 76.677 mph and is kept as 76.68.
    return std::round(kmh / kKilometresPerMile * 100.0) / 100.0;
}

}  // namespace

LogUnits logUnitsFromIndex(int unit) {
    switch (unit) {
        // Both -1 and 0 mean metric.
        case -1:
        case 0:
            return LogUnits::Metric;
        case 1:
            return LogUnits::Imperial;
        default:
            throw std::invalid_argument("unknown unit " + std::to_string(unit) +
                                        ": 0 is metric, 1 imperial");
    }
}

int checkedHourOffset(int hours) {
    if (hours < -12 || hours > 12) {
        throw std::invalid_argument("daylight-saving offset " + std::to_string(hours) +
                                    " is outside -12 to 12 hours");
    }
    return hours;
}

DateTime loggerEpoch() {
    return DateTime::fromCivil({2000, 1, 1, 0, 0, 0});
}

TrackPoint toTrackPoint(const FixRecord& fix, const LogLineForm& form) {
    // Built once on the first call and shared by every later call.
    static const DateTime epoch = loggerEpoch();
    TrackPoint point;
    // The hour offset is widened to 64 bits before it is multiplied and added to the UTC seconds.
    point.gpsDateTime = epoch.plusSeconds(static_cast<std::int64_t>(fix.utcSeconds) +
                                          std::int64_t{form.hourOffset} * 3600);
    // A latitude of -35000000 gives 3.5 with "S".
    point.latitude = std::abs(static_cast<double>(fix.latitudeE7)) / 1e7;
    point.ns = LetterText(fix.latitudeE7 < 0 ? "S" : "N");
    point.longitude = std::abs(static_cast<double>(fix.longitudeE7)) / 1e7;
    point.ew = LetterText(fix.longitudeE7 < 0 ? "W" : "E");
    point.altitude = altitudeInUnits(fix.altitudeCm, form.units);
    point.speed = speedValue(fix.speedDeciKmh, form.units);
    point.mode = fix.mode;
    point.journeyIndex = fix.journey;
    return point;
}

std::string toLogText(std::span<const FixRecord> fixes, const LogLineForm& form) {
    std::string text;
    text.reserve(fixes.size() * 64);
    for (const FixRecord& fix : fixes) {
        appendNavLine(text, toTrackPoint(fix, form));
        // Every line ends with CR LF, the last one included.
        text.append("\r\n");
    }
    return text;
}

}  // namespace corvane::device
