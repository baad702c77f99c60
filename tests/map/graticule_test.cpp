/*
 * Checks two things. graticuleStep must pick a spacing in degrees whose lines stand at least
 * minPixels apart at a given degrees-per-pixel scale. graticuleLines must list the multiples of a
 * step that fall inside a closed range.
 */
#include "map/graticule.h"

#include <gtest/gtest.h>

namespace corvane::map {
namespace {

struct StepCase {
    double degreesPerPixel;
    double minPixels;
    double step;
};

class GraticuleStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(GraticuleStepTest, LinesStandAtLeastTheGivenPixelsApart) {
    const StepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(graticuleStep(c.degreesPerPixel, c.minPixels), c.step);
    // Turning the step back into pixels checks the spacing rule itself, e.g. 30 / (360 / 1024) =
    // 85.3 pixels against 80; the 1e-9 slack absorbs rounding in the division.
    EXPECT_GE(c.step / c.degreesPerPixel, c.minPixels - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Scales, GraticuleStepTest,
                         ::testing::Values(StepCase{360.0 / 1024, 80, 30},  // zoom 2
                                           StepCase{360.0 / 1024, 200, 90},
                                           StepCase{360.0 / 1024, 120, 45}, StepCase{0.1, 80, 10},
                                           StepCase{0.05, 80, 5}, StepCase{0.01, 80, 1},
                                           StepCase{0.001, 80, 0.1}, StepCase{0.0003, 80, 0.05},
                                           StepCase{1e-6, 80, 1e-4}));

TEST(GraticuleLinesTest, MultiplesOfTheStepWithinTheRange) {
    EXPECT_EQ(graticuleLines(-25, 25, 10), (std::vector<double>{-20, -10, 0, 10, 20}));
    // Both ends are multiples of the step and both are listed, so the range counts as closed.
    EXPECT_EQ(graticuleLines(10, 20, 10), (std::vector<double>{10, 20}));
    EXPECT_TRUE(graticuleLines(1, 9, 10).empty());
    EXPECT_TRUE(graticuleLines(0, 10, 0).empty());
}

}  // namespace
}  // namespace corvane::map
