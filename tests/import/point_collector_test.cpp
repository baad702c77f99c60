/*
 * Tests PointCollector, which takes track points and landmarks, numbers journeys by segment, works
 * out missing speeds from distance and time, rounds altitudes, shifts times by an hour offset and
 * writes the fixes into an ImportedLog when finish is called. The helper pointAt builds a point
 * whose time, when given, is that many seconds after 2008/03/15 12:00:00. Points and segments are
 * added first and finish comes last; setTime can change a time already added, and makeFixesAside
 * is called before any point. Several tests push enough points to fill more than one internal
 * chunk.
 */
#include "point_collector.h"

#include <gtest/gtest.h>

#include "import_error.h"
#include "import_test_support.h"
#include "tracklog/geo_distance.h"

namespace corvane::import {
namespace {

// A negative second leaves the point without a time; otherwise the second is added to the base
// time.
FoundPoint pointAt(double latitude, double longitude, int second = -1) {
    FoundPoint point;
    point.latitude = latitude;
    point.longitude = longitude;
    if (second >= 0) {
        point.time = DateTime::fromCivil({2008, 3, 15, 12, 0, 0}).plusSeconds(second);
    }
    return point;
}

ImportedLog finished(PointCollector& points) {
    ImportedLog log;
    points.finish(log);
    return log;
}

// Fixes come out in the order they were added, with the landmark among them.
TEST(PointCollectorTest, NumbersJourneysBySegmentsThatHavePoints) {
    PointCollector points;
    // This point is counted toward the journey total even though no segment has been started.
    points.addTrackPoint(pointAt(1, 1));  // before any segment: the first journey
    points.startSegment();
    points.startSegment();  // empty: takes no number
    points.addLandmark(pointAt(5, 5));
    points.addTrackPoint(pointAt(2, 2));
    points.addTrackPoint(pointAt(3, 3));
    points.startSegment();
    points.addTrackPoint(pointAt(4, 4));
    const ImportedLog log = finished(points);
    ASSERT_EQ(log.fixes.size(), 5u);
    EXPECT_EQ(log.fixes[0].journeyIndex, 1);
    // The landmark has mode -1 and journey 0, so landmarks belong to no journey and do not advance
    // the numbering.
    EXPECT_EQ(log.fixes[1].mode, -1);
    EXPECT_EQ(log.fixes[1].journeyIndex, 0);
    // The empty segment took no number, so the points after it are journey 2, not 3.
    EXPECT_EQ(log.fixes[2].journeyIndex, 2);
    EXPECT_EQ(log.fixes[3].journeyIndex, 2);
    EXPECT_EQ(log.fixes[4].journeyIndex, 3);
    EXPECT_EQ(log.journeys, 3u);
    EXPECT_EQ(log.trackPoints, 4u);
    EXPECT_EQ(log.landmarks, 1u);
    EXPECT_EQ(log.fixesWithoutTime, 5u);
}

// A speed is worked out only when a point and the point before it are in the same journey, both
// have times and the times differ; a given speed is kept as it is.
TEST(PointCollectorTest, WorksOutMissingSpeedsWithinAJourney) {
    PointCollector points;
    points.addTrackPoint(pointAt(22.5, 113.9, 0));
    FoundPoint given = pointAt(22.501, 113.9, 10);
    given.speedKmh = 99;
    points.addTrackPoint(given);
    points.addTrackPoint(pointAt(22.502, 113.9, 20));
    points.addTrackPoint(pointAt(22.503, 113.9, 20));  // no time passed: none
    points.addTrackPoint(pointAt(22.504, 113.9));      // no time: none
    points.addTrackPoint(pointAt(22.505, 113.9, 40));  // the point before has no time: none
    points.startSegment();
    points.addTrackPoint(pointAt(22.506, 113.9, 50));  // first of its journey: none
    const ImportedLog log = finished(points);
    ASSERT_EQ(log.fixes.size(), 7u);
    EXPECT_TRUE(log.fixes[0].isNull(Field::Speed));
    EXPECT_EQ(log.fixes[1].speed, 99);
    // Fix 2 lies 0.001 degree of latitude north of fix 1 and 10 seconds after it, so its speed is
    // that distance in kilometres over 10/3600 hours. It is worked out even though fix 1 carries a
    // given speed.
    const double kilometres =
        static_cast<double>(GeoDistance(kUnitKilometres, 22.501, 113.9, 22.502, 113.9));
    EXPECT_DOUBLE_EQ(log.fixes[2].speed, kilometres / (10.0 / 3600));
    for (const std::size_t i : {3u, 4u, 5u, 6u}) {
        EXPECT_TRUE(log.fixes[i].isNull(Field::Speed)) << i;
    }
}

TEST(PointCollectorTest, RoundsAltitudesToWholeMetresAndAddsTheHourOffset) {
    // An hour offset of -3 moves 12:00:00 to 09:00:00, as the time check below shows.
    PointCollector points(-3);
    const double altitudes[] = {2.5, -2.5, 100.49, 1e12};
    for (const double altitude : altitudes) {
        FoundPoint point = pointAt(-10, -20, 0);
        point.altitudeMetres = altitude;
        points.addTrackPoint(point);
    }
    points.addTrackPoint(pointAt(10, 20));
    const ImportedLog log = finished(points);
    ASSERT_EQ(log.fixes.size(), 5u);
    // Rounding goes half away from zero (2.5 gives 3, -2.5 gives -3, 100.49 gives 100), and 1e12
    // ends up null rather than as a value.
    EXPECT_EQ(log.fixes[0].altitude, 3);
    EXPECT_EQ(log.fixes[1].altitude, -3);
    EXPECT_EQ(log.fixes[2].altitude, 100);
    EXPECT_TRUE(log.fixes[3].isNull(Field::Altitude));
    EXPECT_TRUE(log.fixes[4].isNull(Field::Altitude));
    EXPECT_EQ(test::timeText(log.fixes[0]), "2008/03/15 09:00:00");
    EXPECT_EQ(test::timeText(log.fixes[4]), "");
    // A signed position is stored as a magnitude plus a hemisphere letter: -10 becomes 10 with S,
    // and -20 becomes W.
    EXPECT_EQ(log.fixes[0].ns.view(), "S");
    EXPECT_EQ(log.fixes[0].ew.view(), "W");
    EXPECT_EQ(log.fixes[0].latitude, 10);
    EXPECT_EQ(log.fixes[4].ns.view(), "N");
    EXPECT_EQ(log.fixes[4].ew.view(), "E");
}

// The bounds are inclusive: 90.5 and -180.5 throw ContentError, while exactly -90 and 180 pass.
TEST(PointCollectorTest, RefusesPositionsOffTheGlobe) {
    PointCollector points;
    EXPECT_THROW(points.addTrackPoint(pointAt(90.5, 0)), ContentError);
    EXPECT_THROW(points.addLandmark(pointAt(0, -180.5)), ContentError);
    EXPECT_NO_THROW(points.addTrackPoint(pointAt(-90, 180)));
}

TEST(PointCollectorTest, KeepsLargeLogsInOrder) {
    PointCollector points;
    constexpr int kCount = 200000;  // several chunks
    for (int i = 0; i < kCount; ++i) {
        // Latitude grows by 1e-4 per point, so index 123456 sits at 12.3456; the time is i seconds
        // after the base.
        points.addTrackPoint(pointAt(i * 1e-4, 0, i));
    }
    // setTime replaces, by index, the time of a point already added, here the last one in the last
    // chunk.
    points.setTime(kCount - 1, DateTime::fromCivil({2009, 1, 1, 0, 0, 0}));
    const ImportedLog log = finished(points);
    ASSERT_EQ(log.fixes.size(), static_cast<std::size_t>(kCount));
    EXPECT_DOUBLE_EQ(log.fixes[123456].latitude, 12.3456);
    EXPECT_EQ(test::timeText(log.fixes[kCount - 1]), "2009/01/01 00:00:00");
}

TEST(PointCollectorTest, ThePointAfterAStretchWithEverySpeedGivenTakesItsOwnFromTheLastOne) {
    PointCollector points;
    constexpr int kGiven = 70000;  // more than a chunk of records: one needs no speed worked out
    for (int i = 0; i <= kGiven; ++i) {
        FoundPoint point = pointAt(45 + i * 1e-5, 7, i);
        if (i < kGiven) {
            point.speedKmh = 20;
        }
        points.addTrackPoint(point);
    }
    const ImportedLog log = finished(points);
    ASSERT_EQ(log.fixes.size(), static_cast<std::size_t>(kGiven + 1));
    EXPECT_EQ(log.fixes[kGiven - 1].speed, 20);
    // The last point has no given speed and is one second after index 69999, so its speed is the
    // distance from that point over one second, even though every point before it has a given
    // speed.
    EXPECT_DOUBLE_EQ(log.fixes[kGiven].speed,
                     test::kmhBetween(45 + (kGiven - 1) * 1e-5, 7, 45 + kGiven * 1e-5, 7, 1));
}

// Fills a collector with several chunks of points: journeys that end within and across chunks,
// landmarks between track points, points without time or with a speed of their own.
void addMixedPoints(PointCollector& points) {
    // Segments start at 0, 40000, 80000 and 120000, which gives the four journeys checked below.
    for (int i = 0; i < 150000; ++i) {
        if (i % 40000 == 0) {
            points.startSegment();
        }
        // Multiples of 977 have no time; every other point is i seconds after the base.
        FoundPoint point = pointAt(45 + i * 1e-5, 7 - i * 1e-5, i % 977 == 0 ? -1 : i);
        point.altitudeMetres = i % 3 == 0 ? std::nan("") : i * 0.25;
        if (i % 501 == 0) {
            point.speedKmh = 12.5;
        }
        // Every thousandth point (i ending in 999) is a landmark, so 150 landmarks are set between
        // the track points.
        if (i % 1000 == 999) {
            points.addLandmark(point);
        } else {
            points.addTrackPoint(point);
        }
    }
}

TEST(PointCollectorTest, MakesTheSameFixesAsideAsAtTheEnd) {
    // The collectors on both sides use an offset of +2 hours, so fix 1, whose time is one second
    // after 12:00:00, reads 14:00:01.
    PointCollector atTheEnd(2);
    addMixedPoints(atTheEnd);
    const ImportedLog expected = finished(atTheEnd);
    PointCollector aside(2);
    // makeFixesAside builds the fixes as points arrive instead of at finish; room for 1000 is less
    // than the points that come, so the growth path is also exercised.
    aside.makeFixesAside(1000);  // fewer than come: the room grows
    addMixedPoints(aside);
    const ImportedLog log = finished(aside);

    ASSERT_EQ(log.fixes.size(), expected.fixes.size());
    EXPECT_EQ(log.trackPoints, expected.trackPoints);
    EXPECT_EQ(log.landmarks, expected.landmarks);
    EXPECT_EQ(log.journeys, 4u);
    EXPECT_EQ(log.fixesWithoutTime, expected.fixesWithoutTime);
    EXPECT_GT(log.fixesWithoutTime, 0u);
    std::size_t speedsWorkedOut = 0;
    // Compared field by field, both ways of collecting must agree on every fix.
    for (std::size_t i = 0; i < log.fixes.size(); ++i) {
        const TrackPoint& fix = log.fixes[i];
        const TrackPoint& want = expected.fixes[i];
        ASSERT_EQ(fix.gpsDateTime, want.gpsDateTime) << i;
        ASSERT_EQ(fix.signedLatitude(), want.signedLatitude()) << i;
        ASSERT_EQ(fix.signedLongitude(), want.signedLongitude()) << i;
        ASSERT_EQ(fix.isNull(Field::Altitude), want.isNull(Field::Altitude)) << i;
        ASSERT_EQ(fix.altitude, want.altitude) << i;
        ASSERT_EQ(fix.isNull(Field::Speed), want.isNull(Field::Speed)) << i;
        ASSERT_EQ(fix.speed, want.speed) << i;
        ASSERT_EQ(fix.mode, want.mode) << i;
        ASSERT_EQ(fix.journeyIndex, want.journeyIndex) << i;
        // Counts speeds that are set and are not the given 12.5, meaning the worked-out ones.
        speedsWorkedOut += !fix.isNull(Field::Speed) && fix.speed != 12.5 ? 1 : 0;
    }
    // Most track points get a worked-out speed, so the comparison above really exercises the speed
    // path across chunk edges.
    EXPECT_GT(speedsWorkedOut, 100000u);
    EXPECT_EQ(test::timeText(log.fixes[1]), "2008/03/15 14:00:01");
}

}  // namespace
}  // namespace corvane::import
