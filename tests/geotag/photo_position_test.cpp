/*
 * Tests positionBetween and positionOfFix. Each case parses log lines into fixes and checks the
 * signed latitude and longitude, their text form, and the GPS tags built from those degrees.
 */
#include "geotag/photo_position.h"

#include <gtest/gtest.h>

#include "geotag_test_log.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

using test::logTime;

// Parses a single log line; at(0) throws if the line yields no fix.
TrackPoint fixAt(const std::string& line) {
    return parseLogText(line + "\n").at(0);
}

struct BetweenCase {
    const char* before;
    const char* after;
    const char* time;
    double latitude;
    double longitude;
    const char* text;
};

class PositionBetweenFixes : public ::testing::TestWithParam<BetweenCase> {};

// Worked example from the first case: the photo comes 5 of the 10 minutes after the first fix.
// Both coordinates move halfway, 22.0 to 22.5 and 113.0 to 113.5.
TEST_P(PositionBetweenFixes, LiesOnTheLineInProportionToTheTimes) {
    const BetweenCase& c = GetParam();
    const PhotoPosition position =
        positionBetween(fixAt(c.before), fixAt(c.after), logTime(c.time));
    EXPECT_TRUE(position.interpolated);
    EXPECT_NEAR(position.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(position.longitude, c.longitude, 1e-9);
    EXPECT_EQ(positionText(position), c.text);
    EXPECT_EQ(position.gps, gpsPositionOfDegrees(c.latitude, c.longitude));
}

// In the fourth case, 30 of 40 seconds is three quarters of the way. Going east from 179 by the 2
// degrees to -179 gives 180.5, which wraps to -179.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionBetweenFixes,
    ::testing::Values(
        // Halfway in time, halfway on the line.
        BetweenCase{"2008/05/12 13:00:00,113.0,E,22.0,N,0,0,1,1,,,",
                    "2008/05/12 13:10:00,114.0,E,23.0,N,0,0,1,1,,,", "2008/05/12 13:05:00", 22.5,
                    113.5, "22.500000 N, 113.500000 E"},
        // A quarter of the way, southern and western hemispheres by their letters.
        BetweenCase{"2008/05/12 13:00:00,10.0,W,40.0,S,0,0,1,1,,,",
                    "2008/05/12 13:00:40,12.0,W,41.0,S,0,0,1,1,,,", "2008/05/12 13:00:10", -40.25,
                    -10.5, "40.250000 S, 10.500000 W"},
        // Across the equator and the prime meridian.
        BetweenCase{"2008/05/12 13:00:00,0.5,W,0.5,S,0,0,1,1,,,",
                    "2008/05/12 13:00:04,1.5,E,1.5,N,0,0,1,1,,,", "2008/05/12 13:00:03", 1.0, 1.0,
                    "1.000000 N, 1.000000 E"},
        // Across the 180th meridian the short way, not round the world.
        BetweenCase{"2008/05/12 13:00:00,179.0,E,10.0,N,0,0,1,1,,,",
                    "2008/05/12 13:00:40,179.0,W,10.0,N,0,0,1,1,,,", "2008/05/12 13:00:30", 10.0,
                    -179.5, "10.000000 N, 179.500000 W"},
        BetweenCase{"2008/05/12 13:00:00,179.5,W,10.0,N,0,0,1,1,,,",
                    "2008/05/12 13:00:20,179.5,E,10.0,N,0,0,1,1,,,", "2008/05/12 13:00:05", 10.0,
                    -179.75, "10.000000 N, 179.750000 W"}));

TEST(PositionOfFix, KeepsTheTagsOfTheFixAndShowsTheSignedPlace) {
    const TrackPoint fix = fixAt("2008/05/12 13:45:10,113.9034,W,22.5431,S,0,0,1,1,,,");
    // A single fix keeps its own GPS tags, and W and S become negative degrees.
    const PhotoPosition position = positionOfFix(fix);
    EXPECT_FALSE(position.interpolated);
    EXPECT_EQ(position.gps, gpsPositionOfFix(fix));
    EXPECT_DOUBLE_EQ(position.latitude, -22.5431);
    EXPECT_DOUBLE_EQ(position.longitude, -113.9034);
    EXPECT_EQ(positionText(position), "22.543100 S, 113.903400 W");
}

}  // namespace
}  // namespace corvane
