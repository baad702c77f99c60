/*
 * Checks roundHalfEven against std::nearbyint, which rounds halves to the even neighbour in the
 * default rounding mode, and checks that roundedInt32 keeps only rounded values that fit in int32.
 */
#include "tracklog/whole_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane {
namespace {

// Halves go to the even neighbour, everything else to the nearest whole number, the sign stays.
TEST(RoundHalfEvenTest, MatchesTheLibraryRoundingToNearest) {
    // 3.4999999999999996 and 0.49999999999999994 are the doubles just below a half, and both must
    // round down.
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -0.5,
                             -2.5,
                             3.4999999999999996,
                             0.49999999999999994,
                             12.5000000001,
                             -7.75,
                             4503599627370495.5,
                             4503599627370497.0,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::denorm_min()};
    for (const double value : values) {
        const double expected = std::nearbyint(value);
        const double actual = roundHalfEven(value);
        EXPECT_EQ(actual, expected) << value;
        // The sign bit is compared as well, because -0.0 equals 0.0 under ==.
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << value;
    }
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

TEST(RoundedInt32Test, OnlyValuesThatFit) {
    EXPECT_EQ(roundedInt32(2.5), 2);
    EXPECT_EQ(roundedInt32(-3.5), -4);
    EXPECT_EQ(roundedInt32(2147483647.4), 2147483647);
    // 2147483647.5 goes to the even 2147483648, which is out of range, while -2147483648.5 goes to
    // the even -2147483648, which fits.
    EXPECT_EQ(roundedInt32(2147483647.5), std::nullopt);
    EXPECT_EQ(roundedInt32(-2147483648.5), -2147483648);
    EXPECT_EQ(roundedInt32(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

}  // namespace
}  // namespace corvane
