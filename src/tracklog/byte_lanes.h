#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace corvane {

// Eight bytes of text looked at in one 64-bit word, a byte per lane: a log line is mostly bytes
// that need nothing, and testing them eight at a time is what keeps reading near memory speed.
// Lanes are little-endian: the lowest lane is the byte that comes first in the text.
static_assert(std::endian::native == std::endian::little);

inline constexpr std::uint64_t kLaneOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kLaneHighBits = 0x8080808080808080ULL;

// The eight bytes from at (no alignment needed).
inline std::uint64_t loadLanes(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The high bit of every lane that holds byte, and only of those: no borrow runs from one lane
// into the next, so each found lane can be taken in turn (see firstLane).
inline std::uint64_t lanesEqualTo(std::uint64_t word, char byte) {
    constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ (kLaneOnes * static_cast<unsigned char>(byte));
    return ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven);
}

// Whether any lane holds a byte below limit (at most 128). Exact as a yes or no; which lanes it
// flags is not, as a borrow may flag a lane above the first one found.
inline bool anyLaneBelow(std::uint64_t word, unsigned char limit) {
    return ((word - kLaneOnes * limit) & ~word & kLaneHighBits) != 0;
}

// The position in the word of the lowest lane flagged in lanes (not zero).
inline int firstLane(std::uint64_t lanes) {
    return std::countr_zero(lanes) / 8;
}

}  // namespace corvane
