#include "tracklog/geo_distance.h"

#include <cmath>
#include <numbers>

namespace corvane {

namespace {

constexpr long double kEquatorialRadiusKm = 6378.135L;
constexpr long double kFlattening = 1.0L / 298.257223563L;
constexpr long double kKilometresPerMile = 1.609344L;
constexpr long double kNauticalMilesPerMile = 0.8684L;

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

long double squared(long double x) {
    return x * x;
}

}  // namespace

long double DegreeToRadian(long double degrees) {
    return degrees * std::numbers::pi_v<long double> / 180.0L;
}

long double GeoDistance(int unit, long double lat1, long double lon1, long double lat2,
                        long double lon2) {
    const long double f = (DegreeToRadian(lat1) + DegreeToRadian(lat2)) / 2;
    const long double g = (DegreeToRadian(lat1) - DegreeToRadian(lat2)) / 2;
    const long double l = (DegreeToRadian(lon2) - DegreeToRadian(lon1)) / 2;

    const long double sin2G = squared(std::sin(g));
    const long double cos2G = squared(std::cos(g));
    const long double sin2F = squared(std::sin(f));
    const long double cos2F = squared(std::cos(f));
    const long double sin2L = squared(std::sin(l));
    const long double cos2L = squared(std::cos(l));

    const long double s = sin2G * cos2L + cos2F * sin2L;
    const long double c = cos2G * cos2L + sin2F * sin2L;
    if (!(s > 0)) {
        return 0;  // the same position
    }
    const long double omega = std::atan2(std::sqrt(s), std::sqrt(c));
    const long double sphere = 2 * omega * kEquatorialRadiusKm;
    if (!(c > 0)) {
        // Antipodes: the ellipsoid terms divide by zero, the great-circle length is still sound.
        return inUnit(unit, sphere);
    }
    const long double r = std::sqrt(s * c) / omega;
    const long double h1 = (3 * r - 1) / (2 * c);
    const long double h2 = (3 * r + 1) / (2 * s);
    const long double kilometres =
        sphere * (1 + kFlattening * h1 * sin2F * cos2G - kFlattening * h2 * cos2F * sin2G);
    return inUnit(unit, std::isfinite(kilometres) ? kilometres : sphere);
}

}  // namespace corvane
