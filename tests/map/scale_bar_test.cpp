/*
 * Checks that scaleBarFor picks the longest round distance whose bar fits within maxPixels at a
 * given metres-per-pixel scale. It also checks that the distance is labelled in the chosen unit
 * system and that the bar's pixel length comes back.
 */
#include "map/scale_bar.h"

#include <gtest/gtest.h>

#include "tracklog/geo_distance.h"

namespace corvane::map {
namespace {

struct ScaleCase {
    double metresPerPixel;
    double maxPixels;
    int unit;
    const char* label;
    double pixels;
};

// Names each case by its expected label.
void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.label;
}

class ScaleBarTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleBarTest, ShowsTheLongestRoundDistanceThatFits) {
    const ScaleCase& c = GetParam();
    const ScaleBar bar = scaleBarFor(c.metresPerPixel, c.maxPixels, c.unit);
    EXPECT_EQ(bar.label, c.label);
    EXPECT_NEAR(bar.pixels, c.pixels, 1e-6);
    EXPECT_LE(bar.pixels, c.maxPixels);
}

// At 40 m per pixel, 150 pixels cover 6 km, so the bar shows 5 km at 5000 / 40 = 125 pixels. Short
// miles bars fall back to feet and short nautical bars to metres. A bar exactly maxPixels long
// still fits.
INSTANTIATE_TEST_SUITE_P(Units, ScaleBarTest,
                         ::testing::Values(ScaleCase{1.0, 120, kUnitKilometres, "100 m", 100},
                                           ScaleCase{1.0, 100, kUnitKilometres, "100 m", 100},
                                           ScaleCase{1.0, 99, kUnitKilometres, "50 m", 50},
                                           ScaleCase{10.0, 150, kUnitKilometres, "1 km", 100},
                                           ScaleCase{40.0, 150, kUnitKilometres, "5 km", 125},
                                           ScaleCase{0.1, 150, kUnitKilometres, "10 m", 100},
                                           ScaleCase{0.001, 150, kUnitKilometres, "0.1 m", 100},
                                           ScaleCase{1000.0, 150, kUnitKilometres, "100 km", 100},
                                           ScaleCase{0.3048, 150, kUnitMiles, "100 ft", 100},
                                           ScaleCase{1609.344 / 100, 150, kUnitMiles, "1 mi", 100},
                                           ScaleCase{1852.0 / 100, 150, kUnitNauticalMiles, "1 NM",
                                                     100},
                                           ScaleCase{1.0, 150, kUnitNauticalMiles, "100 m", 100}));

// A zero scale gives no label, and zero room gives a bar of no length.
TEST(ScaleBarTest, NothingForAnUnusableScale) {
    EXPECT_EQ(scaleBarFor(0, 100, kUnitKilometres).label, "");
    EXPECT_EQ(scaleBarFor(1, 0, kUnitKilometres).pixels, 0);
}

}  // namespace
}  // namespace corvane::map
