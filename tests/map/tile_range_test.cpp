#include "map/tile_range.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane::map {
namespace {

struct FitCase {
    const char* name;
    WorldBounds bounds;
    int width;
    int height;
    int maxZoom;
    int zoom;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class FitZoomTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitZoomTest, ChoosesTheLargestZoomWhoseTilesCoverTheBounds) {
    const FitCase& c = GetParam();
    const int zoom = fitZoom(c.bounds, c.width, c.height, c.maxZoom);
    EXPECT_EQ(zoom, c.zoom);
    // The chosen zoom fits (zoom 0 is the fallback when nothing does), and one more would not
    // (unless capped).
    if (zoom > kMinZoom) {
        EXPECT_LE(c.bounds.width() * worldPixels(zoom), c.width + 1e-9);
        EXPECT_LE(c.bounds.height() * worldPixels(zoom), c.height + 1e-9);
    }
    if (zoom < c.maxZoom && zoom > 0) {
        EXPECT_TRUE(c.bounds.width() * worldPixels(zoom + 1) > c.width ||
                    c.bounds.height() * worldPixels(zoom + 1) > c.height);
    }
}

// A box one 1024th of the world: 256 pixels at zoom 10, 512 at 11.
constexpr double kSide = 1.0 / 1024;

INSTANTIATE_TEST_SUITE_P(
    Boxes, FitZoomTest,
    ::testing::Values(
        FitCase{
            "exactly one tile at zoom 10", {0.5, 0.5, 0.5 + kSide, 0.5 + kSide}, 256, 256, 19, 10},
        FitCase{"twice the picture: one level more",
                {0.5, 0.5, 0.5 + kSide, 0.5 + kSide},
                512,
                512,
                19,
                11},
        FitCase{
            "a pixel short: one level less", {0.5, 0.5, 0.5 + kSide, 0.5 + kSide}, 255, 600, 19, 9},
        FitCase{"height decides", {0.5, 0.5, 0.5 + kSide / 8, 0.5 + kSide}, 1000, 300, 19, 10},
        FitCase{"a single point fits at the deepest zoom", {0.3, 0.3, 0.3, 0.3}, 800, 600, 19, 19},
        FitCase{"capped by maxZoom", {0.5, 0.5, 0.5 + kSide, 0.5 + kSide}, 4096, 4096, 12, 12},
        FitCase{"the whole world in a small picture", {0, 0, 1, 1}, 100, 100, 19, 0},
        FitCase{"no picture at all", {0.5, 0.5, 0.6, 0.6}, 0, 0, 19, 0}));

TEST(VisibleTilesTest, CoverTheScreenNearestTheCentreFirst) {
    // Zoom 2 (1024 pixels across), centre on the corner of tiles (1,1) and (2,2).
    const MapViewport viewport(300, 200, 2, {0.5, 0.5});
    const std::vector<TileId> tiles = visibleTiles(viewport);
    // 150 pixels either side and 100 above and below the tile corner at pixel 512.
    const std::set<TileId> expected = {{2, 1, 1}, {2, 2, 1}, {2, 1, 2}, {2, 2, 2}};
    EXPECT_EQ(std::set<TileId>(tiles.begin(), tiles.end()), expected);
    EXPECT_EQ(tiles.size(), expected.size());

    const MapViewport offCentre(256, 256, 3, {(3 * 256 + 128) / worldPixels(3), 0.5});
    // Exactly one tile column; rows 3 and 4 each show half.
    const std::vector<TileId> column = visibleTiles(offCentre);
    ASSERT_EQ(column.size(), 2u);
    EXPECT_EQ(column[0].x, 3);
    EXPECT_EQ(column[1].x, 3);
}

TEST(VisibleTilesTest, OnlyTilesInsideTheWorld) {
    // The whole world at zoom 0 in a screen larger than it: one tile, background around it.
    const std::vector<TileId> tiles = visibleTiles(MapViewport(800, 600, 0, {0.5, 0.5}));
    EXPECT_EQ(tiles, (std::vector<TileId>{{0, 0, 0}}));
    // At the north-west corner only the tiles to the south-east exist.
    for (const TileId& tile : visibleTiles(MapViewport(800, 600, 5, {0, 0}))) {
        EXPECT_GE(tile.x, 0);
        EXPECT_GE(tile.y, 0);
    }
    EXPECT_TRUE(visibleTiles(MapViewport(0, 0, 5, {0.5, 0.5})).empty());
    // The nearest tile to the centre comes first.
    const std::vector<TileId> many = visibleTiles(MapViewport(1200, 900, 6, {0.5, 0.5}));
    EXPECT_TRUE(many.front() == (TileId{6, 31, 31}) || many.front() == (TileId{6, 32, 32}) ||
                many.front() == (TileId{6, 31, 32}) || many.front() == (TileId{6, 32, 31}));
}

TEST(VisibleTilesTest, TileBoundsSplitTheWorldEvenly) {
    EXPECT_EQ(tileBounds({0, 0, 0}), (WorldBounds{0, 0, 1, 1}));
    EXPECT_EQ(tileBounds({2, 3, 1}), (WorldBounds{0.75, 0.25, 1, 0.5}));
}

}  // namespace
}  // namespace corvane::map
