/*
 * These tests import GPX files from the test data and check each fix against an ExpectedFix
 * through expectFixes. Each fix is checked for its signed position, time, altitude, speed, mode
 * and journey. The files cover GPX 1.0 with speeds and waypoints, GPX 1.1 routes and speed
 * extensions, a file with no namespace and namespace prefixes. They also check how the hour offset
 * of ImportOptions moves every time.
 */
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace corvane {
namespace {

using test::ExpectedFix;
using test::expectFixes;
using test::importFile;
using test::kmhBetween;

TEST(GpxImportTest, ReadsGpx10PointsSpeedsAndWaypoints) {
    const ImportedLog log = importFile("gpx10_speed.gpx");
    EXPECT_EQ(log.format, TrackFormat::Gpx);
    // The waypoint is expected first, as mode -1 in journey 0. The fourth fix opens journey 2 and
    // expects no speed, so no speed is derived from the fix before it. The last fix expects the
    // speed kmhBetween works out over its 10 seconds from the fourth fix.
    expectFixes(log.fixes,
                {ExpectedFix{47.5, -122.25, "2011/06/01 08:00:00", 13, std::nullopt, -1, 0},
                 ExpectedFix{47.6, -122.3, "2011/06/01 09:00:00", 100, 9.0, 1, 1},
                 ExpectedFix{47.601, -122.301, "2011/06/01 09:00:10", 101, 10.8, 1, 1},
                 ExpectedFix{-33.85, 151.2, "2011/06/01 10:00:00", -3, std::nullopt, 1, 2},
                 ExpectedFix{-33.851, 151.2, "2011/06/01 10:00:10", std::nullopt,
                             kmhBetween(-33.85, 151.2, -33.851, 151.2, 10), 1, 2}});
    // The counts split the five fixes by mode: four mode-1 track points and one mode -1 landmark,
    // in two journeys.
    EXPECT_EQ(log.journeys, 2u);
    EXPECT_EQ(log.trackPoints, 4u);
    EXPECT_EQ(log.landmarks, 1u);
    EXPECT_EQ(log.fixesWithoutTime, 0u);
}

TEST(GpxImportTest, ReadsRoutesAndTheSpeedOfExtensions) {
    const ImportedLog log = importFile("gpx11_route_extensions.gpx");
    // Route points are expected as journey 1 with an empty time. The fourth fix's speed is derived
    // from the third over 10 seconds, and the untimed fifth fix gets no speed.
    expectFixes(log.fixes, {ExpectedFix{10, 20, "", std::nullopt, std::nullopt, 1, 1},
                            ExpectedFix{10.5, 20.5, "", std::nullopt, std::nullopt, 1, 1},
                            ExpectedFix{51.5, -0.1, "2020/05/05 10:00:00", 35, 18.0, 1, 2},
                            ExpectedFix{51.5009, -0.1, "2020/05/05 10:00:10", 36,
                                        kmhBetween(51.5, -0.1, 51.5009, -0.1, 10), 1, 2},
                            ExpectedFix{51.5018, -0.1, "", 37, std::nullopt, 1, 2}});
    // Three fixes have no time: the two route points and the last track point.
    EXPECT_EQ(log.fixesWithoutTime, 3u);
}

TEST(GpxImportTest, ReadsGpxWithoutANamespace) {
    const ImportedLog log = importFile("gpx_no_namespace.gpx");
    // These fixes take the ExpectedFix defaults: mode 1 and journey 1.
    expectFixes(log.fixes,
                {ExpectedFix{1.5, 2.5, "2015/02/03 04:05:06", std::nullopt, std::nullopt},
                 ExpectedFix{1.6, 2.6, "2015/02/03 04:05:07", std::nullopt,
                             kmhBetween(1.5, 2.5, 1.6, 2.6, 1)}});
}

// Points are GPX elements by namespace, whatever their prefix; an element of another namespace
// named trkpt is none.
TEST(GpxImportTest, GoesByNamespacesNotPrefixes) {
    const ImportedLog log = importFile("gpx_prefixed.gpx");
    expectFixes(log.fixes, {ExpectedFix{60, 25, "2019/09/09 09:09:09", std::nullopt, std::nullopt},
                            ExpectedFix{62, 27, "", 7, std::nullopt}});
}

// An offset of 2 moves the first fix from 08:00:00 to 10:00:00 and the last, fixes[4], from
// 10:00:10 to 12:00:10.
TEST(GpxImportTest, HourOffsetShiftsEveryTime) {
    ImportOptions options;
    options.hourOffset = 2;
    const ImportedLog log = importFile("gpx10_speed.gpx", options);
    EXPECT_EQ(test::timeText(log.fixes[0]), "2011/06/01 10:00:00");
    EXPECT_EQ(test::timeText(log.fixes[4]), "2011/06/01 12:00:10");
}

}  // namespace
}  // namespace corvane
