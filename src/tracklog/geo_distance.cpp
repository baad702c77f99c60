#include "tracklog/geo_distance.h"

#include <algorithm>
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

// A position in radians with the sine and cosine of its latitude, which every distance from it
// needs.
struct GeoPosition {
    long double latitude;
    long double longitude;
    long double sinLatitude;
    long double cosLatitude;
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

// sin x and 1 - cos x for |x| <= 1/128, as sin x = x - x·a and 1 - cos x = b with
// a = x²/6 - x⁴/120 + x⁶/5040 and b = x²/2 - x⁴/24 + x⁶/720 - x⁸/40320 (the first omitted terms lie
// below 1e-22 of a and b). a is below 1e-5 and b below 4e-5, so working them out in double keeps
// their rounding below 1e-20 of the results, and the x87 unit only does the two outer steps.
struct SinVersine {
    long double sin;
    double versine;
};

[[gnu::always_inline]] inline SinVersine smallSinVersine(long double x) {
    const double d = static_cast<double>(x);
    const double d2 = d * d;
    const double a = d2 * (1.0 / 6 - d2 * (1.0 / 120 - d2 * (1.0 / 5040)));
    const double b = d2 * (1.0 / 2 - d2 * (1.0 / 24 - d2 * (1.0 / 720 - d2 * (1.0 / 40320))));
    return {x - x * a, b};
}

[[gnu::always_inline]] inline SinCos sinCos(long double x) {
    if (std::fabs(x) <= kSmallAngle) {
        const SinVersine small = smallSinVersine(x);
        return {small.sin, 1 - static_cast<long double>(small.versine)};
    }
    const long double scaled = std::fabs(x) * kStepsPerRadian;
    if (!(scaled < kTableSteps)) {
        return {std::sin(x), std::cos(x)};
    }
    // Rounded through double: an extended-to-integer conversion switches the x87 rounding mode
    // twice, which costs more than the rest of this function.
    const int steps = static_cast<int>(static_cast<double>(scaled) + 0.5);
    const SinCos& base = stepTable()[static_cast<std::size_t>(steps)];
    // k/64 is exact in binary, so the remainder carries no rounding error.
    const SinVersine rest =
        smallSinVersine(std::fabs(x) - static_cast<long double>(steps) / kStepsPerRadian);
    const long double versine = rest.versine;
    const long double sine = base.sin + (base.cos * rest.sin - base.sin * versine);
    const long double cosine = base.cos - (base.sin * rest.sin + base.cos * versine);
    return {x < 0 ? -sine : sine, cosine};
}

// The ellipsoid terms of Andoyer's formula: the spherical distance 2ωa times
// 1 + f·H1·sin²F·cos²G - f·H2·cos²F·sin²G, with R = √(SC)/ω,
// H1 = (3R - 1)/(2C) and H2 = (3R + 1)/(2S). The inverses of S and C come in, so the two
// divisions can run side by side.
[[gnu::always_inline]] inline long double flattened(long double omega, long double r,
                                                    long double inverseS, long double inverseC,
                                                    long double sin2FCos2G,
                                                    long double cos2FSin2G) {
    const long double h1 = (3 * r - 1) * 0.5L * inverseC;
    const long double h2 = (3 * r + 1) * 0.5L * inverseS;
    return 2 * omega * kEquatorialRadiusKm *
           (1 + kFlattening * h1 * sin2FCos2G - kFlattening * h2 * cos2FSin2G);
}

// Any two positions: the formula as written, with the table sines and cosines.
long double farKilometres(const GeoPosition& from, long double halfLatitudes,
                          long double halfLongitudes) {
    const SinCos g = sinCos(halfLatitudes);
    const SinCos l = sinCos(halfLongitudes);
    // F = (phi1 + phi2) / 2 = phi1 - G, from the first position's sine and cosine.
    const SinCos f = {from.sinLatitude * g.cos - from.cosLatitude * g.sin,
                      from.cosLatitude * g.cos + from.sinLatitude * g.sin};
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
    const long double omega = std::atan2(rootS, rootC);
    if (!(c > 0)) {
        // Antipodes: the ellipsoid terms divide by zero, the great-circle length is still sound.
        return 2 * omega * kEquatorialRadiusKm;
    }
    const long double kilometres =
        flattened(omega, rootS * rootC / omega, 1 / s, 1 / c, sin2F * cos2G, cos2F * sin2G);
    return std::isfinite(kilometres) ? kilometres : 2 * omega * kEquatorialRadiusKm;
}

// Neighbouring fixes: G and L at most 1e-4 rad (about 1.3 km between the fixes). Every
// quantity is then 1, G², L² or cos²F plus a small part far below it, and the small parts are
// worked out in double, whose rounding there stays below 1e-20 of the result; the x87 unit only
// does the leading terms. With S below 2e-8, ω = atan t and R = √(SC)/ω = C·t/atan t, t = √(S/C),
// follow from atan t = t (1 - q/3 + q²/5 ...) and t/atan t = 1 + q/3 - 4q²/45 ... in q = S/C
// (the first omitted terms lie below 1e-23), and C = 1 - S exactly.
constexpr long double kNearHalfAngle = 1e-4L;

[[gnu::always_inline]] inline long double nearKilometres(const GeoPosition& from,
                                                         long double halfLatitudes,
                                                         long double halfLongitudes) {
    const double g = static_cast<double>(halfLatitudes);
    const double l = static_cast<double>(halfLongitudes);
    const double g2 = g * g;
    const double l2 = l * l;
    // sin x = x (1 - a), sin²x = x² (1 - e) with e = 2a - a², 1 - cos x = v.
    const double aG = g2 * (1.0 / 6 - g2 * (1.0 / 120));
    const double aL = l2 * (1.0 / 6 - l2 * (1.0 / 120));
    const double eG = aG * (2 - aG);
    const double eL = aL * (2 - aL);
    const double vG = g2 * (1.0 / 2 - g2 * (1.0 / 24));
    const double sinG = g - g * aG;
    const double sin2GSmall = g2 - g2 * eG;
    const double sin2LSmall = l2 - l2 * eL;

    // cos F = cos(phi1 - G) = cos phi1 - (cos phi1 (1 - cos G) - sin phi1 sin G).
    const double sinPhi = static_cast<double>(from.sinLatitude);
    const double cosPhi = static_cast<double>(from.cosLatitude);
    const long double cosF = from.cosLatitude - (cosPhi * vG - sinPhi * sinG);
    const long double cos2F = cosF * cosF;
    const double cos2FSmall = static_cast<double>(cos2F);

    // S = sin²G cos²L + cos²F sin²L = G² + cos²F L² - (G² (eG + sin²L - eG sin²L) + cos²F L² eL).
    const long double bigG2 = halfLatitudes * halfLatitudes;
    const long double bigL2 = halfLongitudes * halfLongitudes;
    const double sParts = g2 * (eG + sin2LSmall - eG * sin2LSmall) + cos2FSmall * l2 * eL;
    const long double s = bigG2 + cos2F * bigL2 - sParts;
    if (!(s > 0)) {
        return 0;  // the same position
    }
    const long double c = 1 - s;
    const double sSmall = static_cast<double>(s);
    const long double inverseC = 1 + static_cast<long double>(sSmall + sSmall * sSmall);
    const long double q = s * inverseC;
    const double qSmall = static_cast<double>(q);
    const long double t = std::sqrt(q);
    const long double omega = t - t * (qSmall * (1.0 / 3 - qSmall * (1.0 / 5)));
    const long double r = c + c * (qSmall * (1.0 / 3 - qSmall * (4.0 / 45)));

    const long double sin2F = 1 - cos2F;
    const long double cos2G = 1 - static_cast<long double>(sin2GSmall);
    const long double sin2G = bigG2 - bigG2 * static_cast<long double>(eG);
    return flattened(omega, r, 1 / s, inverseC, sin2F * cos2G, cos2F * sin2G);
}

[[gnu::always_inline]] inline long double inUnit(int unit, long double kilometres) {
    switch (unit) {
        case kUnitMiles:
            return kilometres / kKilometresPerMile;
        case kUnitNauticalMiles:
            return kilometres / kKilometresPerMile * kNauticalMilesPerMile;
        default:
            return kilometres;
    }
}

[[gnu::always_inline]] inline GeoPosition geoPosition(long double latitude, long double longitude) {
    const long double phi = DegreeToRadian(latitude);
    const SinCos trig = sinCos(phi);
    return {phi, DegreeToRadian(longitude), trig.sin, trig.cos};
}

[[gnu::always_inline]] inline long double distanceBetween(int unit, const GeoPosition& from,
                                                          const GeoPosition& to) {
    const long double g = (from.latitude - to.latitude) / 2;
    const long double l = (to.longitude - from.longitude) / 2;
    const long double kilometres = std::fabs(g) <= kNearHalfAngle && std::fabs(l) <= kNearHalfAngle
                                       ? nearKilometres(from, g, l)
                                       : farKilometres(from, g, l);
    return inUnit(unit, kilometres);
}

}  // namespace

long double GeoDistance(int unit, long double lat1, long double lon1, long double lat2,
                        long double lon2) {
    return distanceBetween(unit, geoPosition(lat1, lon1), geoPosition(lat2, lon2));
}

void GeoDistancesAlong(int unit, std::span<const GeoPoint> walk, std::span<double> distances) {
    // Positions are prepared a block at a time and then measured: two loops whose rounds do not
    // wait for each other keep the floating-point unit busier than one loop doing both.
    constexpr std::size_t kBlock = 256;
    std::array<GeoPosition, kBlock + 1> block;
    for (std::size_t first = 1; first < walk.size(); first += kBlock) {
        const std::size_t count = std::min(kBlock, walk.size() - first);
        for (std::size_t k = 0; k <= count; ++k) {
            const GeoPoint& point = walk[first - 1 + k];
            block[k] = geoPosition(point.latitude, point.longitude);
        }
        for (std::size_t k = 0; k < count; ++k) {
            distances[first + k] =
                static_cast<double>(distanceBetween(unit, block[k], block[k + 1]));
        }
    }
}

}  // namespace corvane
