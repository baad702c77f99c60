#pragma once

#include <numbers>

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

}  // namespace corvane
