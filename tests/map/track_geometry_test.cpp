/*
 * Tests TrackGeometry, built from a view of TrackSample rows. It projects fixes to world points,
 * groups consecutive rows of one journey into lines, and keeps landmarks and photos as markers. It
 * answers position and nearest-row queries, and its per-zoom levels of detail simplify the lines
 * and are cached. It also tests copyView, which turns a LogStore's rows into samples, applying
 * hemisphere letters and setting the position, altitude and photo flags.
 */
#include "map/track_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "map/tile_range.h"
#include "track_samples.h"
#include "tracklog/log_store.h"

namespace corvane::map {
namespace {

using test::fixAt;
using test::withoutPosition;
using test::withPhoto;

// Rows: 0-2 journey 1, 3 has no position, 4 a landmark with a photo, 5-6 journey 2 (the first
// with a photo), 7 journey 1 again (a later run of it: a line of its own).
std::vector<TrackSample> mixedView() {
    return {fixAt(22.50, 113.90, 100, 1, 1),
            fixAt(22.51, 113.91, 101, 1, 1),
            fixAt(22.52, 113.92, 102, 1, 1),
            withoutPosition(fixAt(0, 0, 103, 1, 1)),
            withPhoto(fixAt(22.60, 114.00, 104, -1, 1)),
            withPhoto(fixAt(22.53, 113.93, 105, 2, 2)),
            fixAt(22.54, 113.94, 106, 2, 2),
            fixAt(22.55, 113.95, 107, 1, 1)};
}

TEST(TrackGeometryTest, DrawsJourneysAsLinesAndLandmarksAndPhotosAsMarkers) {
    const std::vector<TrackSample> view = mixedView();
    const TrackGeometry geometry(view);
    EXPECT_EQ(geometry.rowCount(), 8u);
    ASSERT_EQ(geometry.lines().size(), 3u);
    EXPECT_EQ(geometry.lines()[0].journey, 1);
    EXPECT_EQ(geometry.lines()[0].count, 3u);
    EXPECT_EQ(geometry.lines()[1].journey, 2);
    EXPECT_EQ(geometry.lines()[1].mode, 2);
    // Line starts index the point list, not the rows: journey 2 starts at point 3 because rows 3
    // and 4 add no line points.
    EXPECT_EQ(geometry.lines()[1].first, 3u);
    EXPECT_EQ(geometry.lines()[2].count, 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(geometry.pointRows().begin(), geometry.pointRows().end()),
              (std::vector<std::uint32_t>{0, 1, 2, 5, 6, 7}));
    ASSERT_EQ(geometry.landmarks().size(), 1u);
    EXPECT_EQ(geometry.landmarks()[0].row, 4u);
    ASSERT_EQ(geometry.photos().size(), 2u);
    // Row 4 is both a landmark and a photo, so it appears in both lists.
    EXPECT_EQ(geometry.photos()[0].row, 4u);
    EXPECT_EQ(geometry.photos()[1].row, 5u);
    EXPECT_EQ(geometry.points()[1], project(22.51, 113.91));

    // The first fix and the landmark hold the lowest and highest latitude and longitude, so their
    // two projections span the bounds.
    WorldBounds expected;
    expected.include(project(22.50, 113.90));
    expected.include(project(22.60, 114.00));
    EXPECT_EQ(geometry.bounds(), expected);
}

TEST(TrackGeometryTest, FindsTheFixOfARowAndTheRowNearestAPoint) {
    const std::vector<TrackSample> view = mixedView();
    const TrackGeometry geometry(view);
    EXPECT_EQ(geometry.positionOfRow(6), project(22.54, 113.94));
    EXPECT_EQ(geometry.positionOfRow(4), project(22.60, 114.00));
    // Row 3 has no position and row 99 does not exist, so neither has a position.
    EXPECT_FALSE(geometry.positionOfRow(3));
    EXPECT_FALSE(geometry.positionOfRow(99));

    const WorldPoint nearSecond = project(22.5101, 113.9101);
    // The second argument limits how far in world units a row may lie. A point 0.0001 degrees off
    // row 1 is found, while one at 30, 120 is not.
    EXPECT_EQ(geometry.nearestRow(nearSecond, 1e-3), 1u);
    EXPECT_EQ(geometry.nearestRow(project(22.5999, 113.9999), 1e-3), 4u);
    EXPECT_FALSE(geometry.nearestRow(project(30, 120), 1e-3));
    // Row 5's photo is found near its own fix.
    EXPECT_EQ(geometry.photoNear(project(22.5301, 113.9301), 1e-3), 5u);
    EXPECT_FALSE(geometry.photoNear(nearSecond, 1e-6));
}

TEST(TrackGeometryTest, AViewWithoutPositionsDrawsNothing) {
    const std::vector<TrackSample> view = {withoutPosition(fixAt(1, 1, 1))};
    const TrackGeometry geometry(view);
    EXPECT_TRUE(geometry.bounds().empty());
    EXPECT_TRUE(geometry.lines().empty());
    EXPECT_TRUE(geometry.level(10).chunks.empty());
}

TEST(TrackGeometryTest, SimplifiesMoreTheFurtherOutTheZoom) {
    std::vector<TrackSample> view;
    // A circle about a kilometre across, a metre and a quarter a fix: the points a zoom keeps
    // grow as the pixels shrink.
    for (int i = 0; i < 5000; ++i) {
        const double angle = 2 * 3.141592653589793 * i / 5000;
        view.push_back(
            fixAt(22.5 + 0.009 * std::sin(angle), 113.9 + 0.0097 * std::cos(angle), 1000 + i));
    }
    const TrackGeometry geometry(view);
    std::size_t previous = 0;
    // Zooms run from deep to far out, so each level must keep fewer points than the one before
    // while keeping the first and last fix.
    for (const int zoom : {19, 16, 13, 10}) {
        const LodLevel& level = geometry.level(zoom);
        EXPECT_EQ(level.points.front(), geometry.points().front());
        EXPECT_EQ(level.points.back(), geometry.points().back());
        if (previous != 0) {
            EXPECT_LT(level.points.size(), previous) << zoom;
        }
        previous = level.points.size();
    }
    // Even at zoom 19 most of the 5000 points go, and at zoom 4 the circle shrinks to at most
    // three points.
    EXPECT_LT(geometry.level(19).points.size(), 500u);
    EXPECT_LE(geometry.level(4).points.size(), 3u);
    // Asking again gives the same level, worked out once.
    EXPECT_EQ(&geometry.level(11), &geometry.level(11));
}

TEST(TrackSampleTest, CopiesTheViewWithWhatEachFixHolds) {
    LogStore store;
    std::vector<TrackPoint> fixes(3);
    fixes[0].gpsDateTime = DateTime::fromSeconds(100);
    fixes[0].latitude = 22.5;
    fixes[0].longitude = 113.9;
    fixes[0].setText(Field::NS, "S");
    // "S" and "W" flip the signs, so 22.5 and 113.9 come out as -22.5 and -113.9.
    fixes[0].setText(Field::EW, "W");
    fixes[0].altitude = 12;
    fixes[0].mode = 1;
    fixes[0].setText(Field::FileName, "IMG_1.jpg");
    fixes[1].gpsDateTime = DateTime::fromSeconds(101);
    fixes[1].setNull(Field::Latitude, true);
    fixes[1].setNull(Field::Altitude, true);
    // A file name made only of blanks does not count as a photo.
    fixes[1].setText(Field::FileName, "  ");
    fixes[2].gpsDateTime = DateTime::fromSeconds(102);
    store.assign(fixes);
    const std::vector<TrackSample> samples = copyView(store);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].latitude, -22.5);
    EXPECT_EQ(samples[0].longitude, -113.9);
    EXPECT_EQ(samples[0].time, 100);
    EXPECT_TRUE(samples[0].has(TrackSample::kHasPosition));
    EXPECT_TRUE(samples[0].has(TrackSample::kHasAltitude));
    EXPECT_TRUE(samples[0].has(TrackSample::kHoldsPhoto));
    EXPECT_FALSE(samples[1].has(TrackSample::kHasPosition));
    EXPECT_FALSE(samples[1].has(TrackSample::kHasAltitude));
    EXPECT_FALSE(samples[1].has(TrackSample::kHoldsPhoto));
    // Once the store is closed, its view copies to nothing.
    store.close();
    EXPECT_TRUE(copyView(store).empty());
}

}  // namespace
}  // namespace corvane::map
