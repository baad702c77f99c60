#pragma once

#include <numbers>
#include <span>

namespace corvane {

// Distance units of GeoDistance: 1 statute miles, 2 nautical miles, any other value kilometres.
inline constexpr int kUnitKilometres = 0;
inline constexpr int kUnitMiles = 1;
inline constexpr int kUnitNauticalMiles = 2;

// degrees × π / 180 with π to extended precision.
inline long double DegreeToRadian(long double degrees) {
    return degrees * std::numbers::pi_v<long double> / 180.0L;
}

// Distance between two positions in signed degrees by Andoyer's formula on the ellipsoid with
// a = 6378.135 km and f = 1/298.257223563, in the unit above. Never NaN: equal positions give 0,
// and where the formula divides by zero (antipodes) the spherical distance stands in.
long double GeoDistance(int unit, long double lat1, long double lon1, long double lat2,
                        long double lon2);

// A position in signed degrees.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

// The distances along a walk: distances[i] = GeoDistance(unit, walk[i - 1], walk[i]), taken as a
// double, for i in [1, walk.size()); distances[0] is left alone. The same values as one call per
// pair, but each position's trigonometry is worked out once instead of twice.
void GeoDistancesAlong(int unit, std::span<const GeoPoint> walk, std::span<double> distances);

}  // namespace corvane
