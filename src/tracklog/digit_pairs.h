#pragma once

#include <array>

namespace corvane {

// "00" to "99" in one table: the numbers of an export written two digits at a time take half the
// divisions, and the parts of a date-time none.
inline constexpr auto kDigitPairs = [] {
    std::array<char, 200> digits{};
    for (int value = 0; value < 100; ++value) {
        digits[2 * value] = static_cast<char>('0' + value / 10);
        digits[2 * value + 1] = static_cast<char>('0' + value % 10);
    }
    return digits;
}();

// Writes the two digits of value (0 to 99) at at and returns the end of them.
inline char* writeDigitPair(char* at, unsigned value) {
    at[0] = kDigitPairs[2 * value];
    at[1] = kDigitPairs[2 * value + 1];
    return at + 2;
}

}  // namespace corvane
