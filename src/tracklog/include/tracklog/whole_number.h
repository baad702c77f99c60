#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace corvane {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4):
// the rule every whole-number speed of the filter and the statistics follows.
inline double roundHalfEven(double value) {
    // Adding 2^52 leaves no bits below the units, so the addition itself rounds, to the nearest
    // and halves to even as IEEE arithmetic does by default (std::round would send halves away
    // from zero). The same result as std::nearbyint without its library call, which the filter
    // and the statistics would pay for every fix. Larger magnitudes are whole already.
    constexpr double kUnitsOnly = 0x1p52;
    const double magnitude = std::fabs(value);
    if (!(magnitude < kUnitsOnly)) {
        return value;
    }
    return std::copysign((magnitude + kUnitsOnly) - kUnitsOnly, value);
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
