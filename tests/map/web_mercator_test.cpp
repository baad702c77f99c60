/*
 * Checks the Web Mercator helpers against known values. Places are projected and scaled to tile
 * coordinates, then sent back through the inverse. Latitudes past the square world are pinned to
 * its edge. Ground resolution is checked by zoom and latitude, and WorldBounds by how it grows
 * from empty.
 */
#include "map/web_mercator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::map {
namespace {

struct TileCase {
    const char* place;
    double latitude;
    double longitude;
    int zoom;
    // Tile coordinates with their fraction, from the usual asinh(tan) form of the projection.
    double tileX;
    double tileY;
};

// Google Test names each case by its place in messages, not by the struct's bytes.
void PrintTo(const TileCase& c, std::ostream* out) {
    *out << c.place;
}

class ProjectionTest : public ::testing::TestWithParam<TileCase> {};

TEST_P(ProjectionTest, PutsPlacesOnTheTilesOfTheStandardGrid) {
    const TileCase& c = GetParam();
    const WorldPoint point = project(c.latitude, c.longitude);
    // The grid has 2^zoom tiles per side, so a world coordinate in [0, 1] times this gives a tile
    // coordinate; at zoom 1 the centre point (0.5, 0.5) lands at tile 1.0.
    const double tiles = std::ldexp(1.0, c.zoom);
    EXPECT_NEAR(point.x * tiles, c.tileX, 1e-6);
    EXPECT_NEAR(point.y * tiles, c.tileY, 1e-6);
}

TEST_P(ProjectionTest, ComesBackThroughTheInverse) {
    const TileCase& c = GetParam();
    const LatLon back = unproject(project(c.latitude, c.longitude));
    // A latitude beyond kMaxLatitude cannot come back as itself, so the round trip is compared
    // with the clamped value.
    EXPECT_NEAR(back.latitude, std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude), 1e-9);
    EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ProjectionTest,
    ::testing::Values(
        TileCase{"null island", 0, 0, 1, 1.0, 1.0},
        TileCase{"London", 51.5074, -0.1278, 16, 32744.73472, 21792.39265013716},
        TileCase{"Shenzhen", 22.5, 113.9, 12, 3343.9288888888887, 1785.1546486463753},
        TileCase{"Sydney", -33.8688, 151.2093, 10, 942.1064533333333, 614.4944654937868},
        TileCase{"New York", 40.7128, -74.006, 14, 4823.904711111111, 6160.069398659214},
        TileCase{"north-west corner", kMaxLatitude, -180, 3, 0.0, 0.0}));

// The pole itself is included because the tangent in the projection's formula is unbounded at 90
// degrees; whatever the input, y must come out as exactly 0 or 1, never NaN.
TEST(ProjectionTest, LatitudesBeyondTheSquareWorldLandOnItsEdge) {
    EXPECT_EQ(project(89.9, 0).y, 0.0);
    EXPECT_EQ(project(90, 0).y, 0.0);
    EXPECT_EQ(project(-90, 0).y, 1.0);
    EXPECT_FALSE(std::isnan(project(90, 0).y));
}

// The resolution halves for each zoom step, and it scales with the cosine of latitude, so 60
// degrees at zoom 0 gives the same value as the equator at zoom 1. worldPixels is 256 times
// 2^zoom.
TEST(ProjectionTest, GroundResolutionHalvesWithEachZoomAndShrinksTowardsThePoles) {
    EXPECT_NEAR(metresPerPixel(0, 0), 156543.03392804097, 1e-6);
    EXPECT_NEAR(metresPerPixel(0, 1), 156543.03392804097 / 2, 1e-6);
    EXPECT_NEAR(metresPerPixel(60, 0), 156543.03392804097 / 2, 1e-6);
    EXPECT_DOUBLE_EQ(worldPixels(0), 256.0);
    EXPECT_DOUBLE_EQ(worldPixels(19), 256.0 * 524288.0);
}

// A single point makes the bounds non-empty but zero wide. Boxes that only touch at 0.5 count as
// intersecting, a gap of 0.01 does not, and empty bounds intersect nothing.
TEST(WorldBoundsTest, GrowsFromEmptyToHoldEveryPointIncluded) {
    WorldBounds bounds;
    EXPECT_TRUE(bounds.empty());
    EXPECT_EQ(bounds.width(), 0.0);
    bounds.include(WorldPoint{0.25, 0.5});
    EXPECT_FALSE(bounds.empty());
    EXPECT_EQ(bounds.width(), 0.0);
    bounds.include(WorldPoint{0.5, 0.25});
    EXPECT_EQ(bounds, (WorldBounds{0.25, 0.25, 0.5, 0.5}));
    EXPECT_EQ(bounds.centre(), (WorldPoint{0.375, 0.375}));
    EXPECT_TRUE(bounds.intersects({0.5, 0.5, 0.75, 0.75}));
    EXPECT_FALSE(bounds.intersects({0.51, 0.5, 0.75, 0.75}));
    EXPECT_FALSE(bounds.intersects(WorldBounds()));
}

}  // namespace
}  // namespace corvane::map
