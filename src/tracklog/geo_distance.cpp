#include "tracklog/geo_distance.h"

#include <array>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

constexpr long double kEquatorialRadiusKm = 6378.135L;
constexpr long double kFlattening = 1.0L / 298.257223563L;
constexpr long double kKilometresPerMile = 1.609344L;
constexpr long double kNauticalMilesPerMile = 0.8684L;
constexpr long double kPi = std::numbers::pi_v<long double>;

// The statistics measure a distance for nearly every fix of a log, and the library's extended
// sine, cosine and arc tangent cost hundreds of nanoseconds each. Angles are therefore split into
// a multiple of 1/64 rad, whose sine and cosine come from a table, and a remainder of at most
// 1/128 rad, for which a few series terms already reach extended precision.
constexpr int kStepsPerRadian = 64;
constexpr long double kSmallAngle = 1.0L / (2 * kStepsPerRadian);
constexpr int kTableSteps = static_cast<int>(kPi * kStepsPerRadian) + 1;

struct SinCos {
    long double sin;
    long double cos;
};

const std::array<SinCos, kTableSteps + 1>& stepTable() {
    static const std::array<SinCos, kTableSteps + 1> table = [] {
        std::array<SinCos, kTableSteps + 1> steps{};
        for (int k = 0; k <= kTableSteps; ++k) {
            const long double angle = static_cast<long double>(k) / kStepsPerRadian;
            steps[static_cast<std::size_t>(k)] = {std::sin(angle), std::cos(angle)};
        }
        return steps;
    }();
    return table;
}

// For |x| <= 1/128 the first omitted terms (x^9/9!, x^10/10!) lie below 1e-22 of the result; the
// steps between neighbouring fixes are far smaller still, and two terms reach the same precision
// below 1e-4 rad. Returns sin x and 1 - cos x, which keeps the small part of the cosine exact.
[[gnu::always_inline]] inline SinCos smallSinVersine(long double x) {
    const long double x2 = x * x;
    if (x2 < 1e-8L) {
        return {x * (1 - x2 * (1.0L / 6) * (1 - x2 * (1.0L / 20))),
                x2 * 0.5L * (1 - x2 * (1.0L / 12) * (1 - x2 * (1.0L / 30)))};
    }
    long double sine = 1 - x2 * (1.0L / 56);
    sine = 1 - x2 * (1.0L / 20) * sine;
    sine = 1 - x2 * (1.0L / 6) * sine;
    long double versine = 1 - x2 * (1.0L / 56);
    versine = 1 - x2 * (1.0L / 30) * versine;
    versine = 1 - x2 * (1.0L / 12) * versine;
    return {x * sine, x2 * 0.5L * versine};
}

[[gnu::always_inline]] inline SinCos sinCos(long double x) {
    if (std::fabs(x) <= kSmallAngle) {
        const SinCos small = smallSinVersine(x);
        return {small.sin, 1 - small.cos};
    }
    const long double scaled = std::fabs(x) * kStepsPerRadian;
    if (!(scaled < kTableSteps)) {
        return {std::sin(x), std::cos(x)};
    }
    const int steps = static_cast<int>(scaled + 0.5L);
    const SinCos& base = stepTable()[static_cast<std::size_t>(steps)];
    // k/64 is exact in binary, so the remainder carries no rounding error.
    const SinCos rest =
        smallSinVersine(std::fabs(x) - static_cast<long double>(steps) / kStepsPerRadian);
    const long double sine = base.sin + (base.cos * rest.sin - base.sin * rest.cos);
    const long double cosine = base.cos - (base.sin * rest.sin + base.cos * rest.cos);
    return {x < 0 ? -sine : sine, cosine};
}

// atan2(y, x) for y, x >= 0. Neighbouring fixes give y/x far below 1/128, where six terms of the
// series reach extended precision (the first omitted one is below 1e-25 of the result).
long double arcTangent(long double y, long double x) {
    if (!(y <= x * kSmallAngle)) {
        return std::atan2(y, x);
    }
    const long double t = y / x;
    const long double t2 = t * t;
    const long double series =
        1 - t2 * (1.0L / 3 -
                  t2 * (1.0L / 5 -
                        t2 * (1.0L / 7 - t2 * (1.0L / 9 - t2 * (1.0L / 11 - t2 * (1.0L / 13))))));
    return t * series;
}

long double inUnit(int unit, long double kilometres) {
    switch (unit) {
        case kUnitMiles:
            return kilometres / kKilometresPerMile;
        case kUnitNauticalMiles:
            return kilometres / kKilometresPerMile * kNauticalMilesPerMile;
        default:
            return kilometres;
    }
}

}  // namespace

long double GeoDistance(int unit, long double lat1, long double lon1, long double lat2,
                        long double lon2) {
    const long double phi1 = DegreeToRadian(lat1);
    const long double phi2 = DegreeToRadian(lat2);
    const SinCos f = sinCos((phi1 + phi2) / 2);
    const SinCos g = sinCos((phi1 - phi2) / 2);
    const SinCos l = sinCos((DegreeToRadian(lon2) - DegreeToRadian(lon1)) / 2);

    const long double sin2G = g.sin * g.sin;
    const long double cos2G = g.cos * g.cos;
    const long double sin2F = f.sin * f.sin;
    const long double cos2F = f.cos * f.cos;
    const long double sin2L = l.sin * l.sin;
    const long double cos2L = l.cos * l.cos;

    const long double s = sin2G * cos2L + cos2F * sin2L;
    const long double c = cos2G * cos2L + sin2F * sin2L;
    if (!(s > 0)) {
        return 0;  // the same position
    }
    const long double rootS = std::sqrt(s);
    const long double rootC = std::sqrt(c);
    const long double omega = arcTangent(rootS, rootC);
    const long double sphere = 2 * omega * kEquatorialRadiusKm;
    if (!(c > 0)) {
        // Antipodes: the ellipsoid terms divide by zero, the great-circle length is still sound.
        return inUnit(unit, sphere);
    }
    const long double r = rootS * rootC / omega;
    const long double h1 = (3 * r - 1) / (2 * c);
    const long double h2 = (3 * r + 1) / (2 * s);
    const long double kilometres =
        sphere * (1 + kFlattening * h1 * sin2F * cos2G - kFlattening * h2 * cos2F * sin2G);
    return inUnit(unit, std::isfinite(kilometres) ? kilometres : sphere);
}

}  // namespace corvane
