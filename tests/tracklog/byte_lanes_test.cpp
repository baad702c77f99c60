#include "byte_lanes.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// Every lane of a word is compared on its own: a byte just above or below the one looked for,
// or one with the high bit set, must never flag its lane or its neighbour.
TEST(ByteLanesTest, LanesEqualToFlagsExactlyTheLanesHoldingTheByte) {
    const struct {
        std::string bytes;
        char byte;
        std::uint64_t flagged;
    } cases[] = {
        {"abcdefgh", ',', 0},
        {",bcdefgh", ',', 0x80},
        {"abcdefg,", ',', 0x80ULL << 56},
        {",,,,,,,,", ',', kLaneHighBits},
        {"+-+-+-+-", ',', 0},
        {"\xac\xac,\xac\xac\xac\xac\x01", ',', 0x80ULL << 16},
        {"\"a\"bcdef", '"', 0x80ULL | (0x80ULL << 16)},
        {std::string("\0\x01\0\x01\0\x01\0\x01", 8), '\0',
         0x80ULL | (0x80ULL << 16) | (0x80ULL << 32) | (0x80ULL << 48)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lanesEqualTo(loadLanes(c.bytes.data()), c.byte), c.flagged) << c.bytes;
    }
}

TEST(ByteLanesTest, AnyLaneBelowSeesALowByteInAnyLaneAndNothingElse) {
    const struct {
        std::string bytes;
        bool below14;
    } cases[] = {
        {"12345678", false},
        {"1234567\n", true},
        {"\r2345678", true},
        {std::string("123\0"
                     "5678",
                     8),
         true},
        {"\x0e\x0e\x0e\x0e\x0e\x0e\x0e\x0e", false},
        {"\xff\xfe\x80\x81\xc3\xa9\x0e\x7f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(anyLaneBelow(loadLanes(c.bytes.data()), 14), c.below14) << c.bytes;
    }
}

TEST(ByteLanesTest, FirstLaneIsThePositionOfTheLowestFlaggedLane) {
    EXPECT_EQ(firstLane(lanesEqualTo(loadLanes("ab,cd,ef"), ',')), 2);
    EXPECT_EQ(firstLane(0x80ULL << 56), 7);
}

}  // namespace
}  // namespace corvane
