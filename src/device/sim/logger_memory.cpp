/*
 * Builds the fix records the simulated logger holds, either from a seeded random walk or from a
 * log file. generateMemory splits the requested fix count over a few journeys and carries one
 * clock, position, heading and altitude through all of them, so each journey starts where the last
 * one stopped. loadMemory converts each track point field by field, and checkedRange turns any
 * value the record cannot hold into an error naming the fix. The engine is read only through unit,
 * so a seed gives the same memory with any standard library.
 */
#include "logger_memory.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "device/fix_conversion.h"
#include "tracklog/log_file_reader.h"

namespace corvane::device::sim {

namespace {

// The step between fixes, both on the clock and in the distance moved per fix.
constexpr std::uint32_t kSecondsBetweenFixes = 5;
// Added after a journey's last fix, on top of that fix's own step.
constexpr std::uint32_t kSecondsBetweenJourneys = 3 * 3600;
constexpr double kMetresPerDegree = 111320.0;

// Under three fixes, each fix is its own journey, and zero fixes give none. Otherwise it is three
// journeys plus one per 2000 fixes, at most eight: 1000 fixes give 3, 5000 give 5, and 20000 give
// 8.
std::size_t journeyCountFor(std::size_t fixes) {
    if (fixes < 3) {
        return fixes;
    }
    return std::min<std::size_t>(8, 3 + fixes / 2000);
}

// Rounds to the nearest unit of 1e-7 degree: 22.5431 becomes 225431000.
std::int32_t toE7(double degrees) {
    return static_cast<std::int32_t>(std::lround(degrees * 1e7));
}

// Uniform in [0, 1) from the engine alone, so the memory does not depend on how a standard
// library implements its distributions.
double unit(std::mt19937& engine) {
    return engine() / 4294967296.0;
}

// The negated test also rejects NaN, because every comparison with NaN is false. The final cast
// drops any fraction toward zero, so callers round first where they want rounding.
template <typename T>
T checkedRange(double value, std::size_t line, const char* what) {
    if (!(value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max())) {
        throw std::runtime_error("line " + std::to_string(line) + ": " + what +
                                 " is outside what the logger records");
    }
    return static_cast<T>(value);
}

}  // namespace

std::vector<FixRecord> generateMemory(const GeneratedTrack& track) {
    std::vector<FixRecord> fixes;
    fixes.reserve(track.fixCount);
    std::mt19937 engine(track.seed);
    const std::size_t journeys = journeyCountFor(track.fixCount);
    // 2026-06-01 06:00:00 UTC.
    std::uint32_t time = 833608800;
    double latitude = track.originLatitude;
    double longitude = track.originLongitude;
    double altitude = 1500;
    double heading = 0;
    for (std::size_t journey = 0; journey < journeys; ++journey) {
        // Integer division spreads the remainder across journeys. With 1000 fixes in 3 journeys
        // the ranges are [0,333), [333,666) and [666,1000).
        const std::size_t first = track.fixCount * journey / journeys;
        const std::size_t end = track.fixCount * (journey + 1) / journeys;
        // Kinds cycle 1, 2, 3, 1, and so on, by journey.
        const auto kind = static_cast<std::int8_t>(1 + journey % 3);
        for (std::size_t k = first; k < end; ++k) {
            // The speed is uniform from 5 to 80 km/h. The heading, in radians, drifts by up to
            // ±0.3 per fix.
            const double speedKmh = 5 + 75 * unit(engine);
            heading += (unit(engine) - 0.5) * 0.6;
            // At 36 km/h this is 10 m/s, so 50 m per fix.
            const double metres = speedKmh / 3.6 * kSecondsBetweenFixes;
            latitude += metres * std::cos(heading) / kMetresPerDegree;
            // A degree of longitude shrinks with the cosine of the latitude, using the latitude
            // already moved this step.
            longitude += metres * std::sin(heading) /
                         (kMetresPerDegree * std::cos(latitude * std::numbers::pi / 180));
            // The walk is held directly in centimetres. It starts at 1500 (15 m) and moves by up
            // to ±100 per fix.
            altitude += (unit(engine) - 0.5) * 200;
            FixRecord fix;
            fix.utcSeconds = time;
            fix.latitudeE7 = toE7(latitude);
            fix.longitudeE7 = toE7(longitude);
            fix.altitudeCm = static_cast<std::int32_t>(std::lround(altitude));
            // Tenths of km/h: 42.37 becomes 424.
            fix.speedDeciKmh = static_cast<std::uint16_t>(std::lround(speedKmh * 10));
            fix.journey = static_cast<std::uint16_t>(journey + 1);
            // The midpoint fix of each journey gets mode -1 instead of the journey's kind. For
            // [0,333) that is fix 166.
            fix.mode = k == (first + end) / 2 ? std::int8_t{-1} : kind;
            fixes.push_back(fix);
            time += kSecondsBetweenFixes;
        }
        time += kSecondsBetweenJourneys;
    }
    return fixes;
}

// Fixes are counted from 1 in the error messages. The first failing fix aborts the whole load.
std::vector<FixRecord> loadMemory(const std::filesystem::path& navFile) {
    const std::vector<TrackPoint> points = readLogFile(navFile);
    const DateTime epoch = loggerEpoch();
    std::vector<FixRecord> fixes;
    fixes.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        const TrackPoint& point = points[k];
        const std::size_t line = k + 1;
        if (point.isNull(Field::GpsDateTime)) {
            throw std::runtime_error("line " + std::to_string(line) + ": the fix has no time");
        }
        FixRecord fix;
        // The seconds go through double so that a time before the epoch (negative) or beyond
        // uint32 is rejected rather than wrapped.
        fix.utcSeconds = checkedRange<std::uint32_t>(
            static_cast<double>(epoch.secondsUntil(point.gpsDateTime)), line, "the time");
        // The sign comes from the hemisphere, and the value is rounded to 1e-7 degree before the
        // range check.
        fix.latitudeE7 = checkedRange<std::int32_t>(std::round(point.signedLatitude() * 1e7), line,
                                                    "the latitude");
        fix.longitudeE7 = checkedRange<std::int32_t>(std::round(point.signedLongitude() * 1e7),
                                                     line, "the longitude");
        // The altitude is not rounded, so the cast truncates: 12.345 m gives 1234 cm.
        fix.altitudeCm = checkedRange<std::int32_t>(point.altitude * 100.0, line, "the altitude");
        fix.speedDeciKmh =
            checkedRange<std::uint16_t>(std::round(point.speed * 10), line, "the speed");
        // The journey and the mode are only range-checked; their values pass unchanged.
        fix.journey = checkedRange<std::uint16_t>(point.journeyIndex, line, "the journey");
        fix.mode = checkedRange<std::int8_t>(point.mode, line, "the mode");
        fixes.push_back(fix);
    }
    return fixes;
}

}  // namespace corvane::device::sim
