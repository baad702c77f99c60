#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace corvane {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4):
// the rule every whole-number speed of the filter and the statistics follows.
inline double roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless someone
    // changed it; std::round would send halves away from zero.
    return std::nearbyint(value);
}

// The value rounded half to even when it fits in 32 bits; none otherwise (NaN included).
inline std::optional<std::int32_t> roundedInt32(double value) {
    const double rounded = roundHalfEven(value);
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace corvane
