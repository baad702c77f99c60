/*
 * Checks that roundNumberAtMost and roundNumberAtLeast round a number down or up to 1, 2 or 5
 * times a power of ten. Also checks that timeStepAtLeast picks a step in seconds, from clock units
 * below a day and from round numbers of days above.
 */
#include "map/round_numbers.h"

#include <gtest/gtest.h>

namespace corvane::map {
namespace {

struct RoundCase {
    double given;
    double atMost;
    double atLeast;
};

class RoundNumbersTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundNumbersTest, RoundDownAndUpToOneTwoOrFiveTimesAPowerOfTen) {
    EXPECT_DOUBLE_EQ(roundNumberAtMost(GetParam().given), GetParam().atMost);
    EXPECT_DOUBLE_EQ(roundNumberAtLeast(GetParam().given), GetParam().atLeast);
}

// Round numbers come back unchanged both ways, while 999 falls to 500 and rises to 1000.
INSTANTIATE_TEST_SUITE_P(Numbers, RoundNumbersTest,
                         ::testing::Values(RoundCase{1, 1, 1}, RoundCase{1000, 1000, 1000},
                                           RoundCase{999, 500, 1000}, RoundCase{3, 2, 5},
                                           RoundCase{7, 5, 10}, RoundCase{0.3, 0.2, 0.5},
                                           RoundCase{0.02, 0.02, 0.02}, RoundCase{150, 100, 200},
                                           RoundCase{4.99e-4, 2e-4, 5e-4}));

TEST(TimeStepTest, ClockStepsThenRoundNumbersOfDays) {
    struct Case {
        double wanted;
        double step;
    };
    // For example 61 s rises to 120 and 8000 s to 10800, while 50000 s becomes one day and three
    // days become five.
    for (const Case& c :
         {Case{0.5, 1}, Case{3, 5}, Case{11, 15}, Case{40, 60}, Case{61, 120}, Case{1000, 1800},
          Case{3601, 7200}, Case{8000, 10800}, Case{40000, 43200}, Case{50000, 86400},
          Case{100000, 172800}, Case{3 * 86400.0, 5 * 86400.0}}) {
        EXPECT_DOUBLE_EQ(timeStepAtLeast(c.wanted), c.step) << c.wanted;
    }
}

}  // namespace
}  // namespace corvane::map
