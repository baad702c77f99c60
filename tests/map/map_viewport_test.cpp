/*
 * Exercises MapViewport, which holds a screen size, a zoom level and a centre in world coordinates
 * clamped to the square from 0 to 1. It converts between screen pixels and world points. The tests
 * check that the two conversions undo each other and that zooming about a pointer and panning keep
 * the held spot under the pointer. They also check that zoom and centre are clamped, and that fit
 * picks a zoom and centre for given bounds.
 */
#include "map/map_viewport.h"

#include <gtest/gtest.h>

namespace corvane::map {
namespace {

TEST(MapViewportTest, ScreenAndWorldConvertBothWays) {
    const MapViewport viewport(640, 480, 10, {0.3, 0.6});
    for (const ScreenPoint point :
         {ScreenPoint{0, 0}, ScreenPoint{320, 240}, ScreenPoint{17.5, 400}}) {
        const ScreenPoint back = viewport.toScreen(viewport.toWorld(point));
        EXPECT_NEAR(back.x, point.x, 1e-6);
        EXPECT_NEAR(back.y, point.y, 1e-6);
    }
    // The centre lies at the middle of the screen, within the pixel the corner snaps by.
    const ScreenPoint centre = viewport.toScreen(viewport.centre());
    EXPECT_NEAR(centre.x, 320, 1.0);
    EXPECT_NEAR(centre.y, 240, 1.0);
    // The corner is a whole world pixel.
    EXPECT_EQ(viewport.origin().x, std::floor(viewport.origin().x));
}

TEST(MapViewportTest, ZoomingAroundAPointKeepsItUnderThePointer) {
    for (const int zoom : {3, 11, 12, 19}) {
        MapViewport viewport(800, 600, 11, {0.8123, 0.4321});
        const ScreenPoint pointer{123, 456};
        const WorldPoint held = viewport.toWorld(pointer);
        viewport.zoomAround(pointer, zoom);
        EXPECT_EQ(viewport.zoom(), zoom);
        const ScreenPoint after = viewport.toScreen(held);
        // A pixel of slack, because the corner snaps to a whole world pixel after each zoom.
        EXPECT_NEAR(after.x, pointer.x, 1.0) << zoom;
        EXPECT_NEAR(after.y, pointer.y, 1.0) << zoom;
    }
}

TEST(MapViewportTest, PanningMovesThePictureWithTheDrag) {
    MapViewport viewport(800, 600, 12, {0.5, 0.5});
    const WorldPoint spot = viewport.toWorld({400, 300});
    viewport.panBy(100, -40);
    const ScreenPoint moved = viewport.toScreen(spot);
    // Dragging by (100, -40) carries the spot that sat at the centre (400, 300) to (500, 260): the
    // picture follows the drag.
    EXPECT_NEAR(moved.x, 500, 1.0);
    EXPECT_NEAR(moved.y, 260, 1.0);
}

TEST(MapViewportTest, StaysInsideTheWorldAndItsZoomLevels) {
    MapViewport viewport(800, 600, 25, {-1, 2});
    EXPECT_EQ(viewport.zoom(), kMaxZoom);
    EXPECT_EQ(viewport.centre(), (WorldPoint{0, 1}));
    viewport.setZoom(-3);
    EXPECT_EQ(viewport.zoom(), kMinZoom);
    viewport.panBy(1e9, 1e9);
    EXPECT_EQ(viewport.centre(), (WorldPoint{0, 0}));
}

TEST(MapViewportTest, FitCentresTheBoundsAtTheZoomThatHoldsThemInsideThePadding) {
    MapViewport viewport(532, 532, 3, {0.1, 0.1});
    const double side = 1.0 / 1024;  // 512 pixels at zoom 11
    // At zoom 11 the world is 256 × 2048 = 524288 pixels wide, so the box is 512 pixels; 532 minus
    // 10 padding on each side leaves exactly 512, so zoom 11 fits.
    viewport.fit({0.5, 0.5, 0.5 + side, 0.5 + side}, 10);
    EXPECT_EQ(viewport.zoom(), 11);
    EXPECT_EQ(viewport.centre(), (WorldPoint{0.5 + side / 2, 0.5 + side / 2}));
    viewport.fit({0.5, 0.5, 0.5 + side, 0.5 + side}, 11);
    // With 11 pixels of padding on each side only 510 remain, two short of the box, so the fit
    // drops one level.
    EXPECT_EQ(viewport.zoom(), 10);
    // Nothing to fit: nothing changes.
    viewport.fit(WorldBounds(), 0);
    EXPECT_EQ(viewport.zoom(), 10);
}

}  // namespace
}  // namespace corvane::map
