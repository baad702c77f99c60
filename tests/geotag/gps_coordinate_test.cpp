/*
 * Checks how a decimal coordinate becomes degrees, minutes and seconds, and how each part becomes
 * a GPS rational. The parameterised cases fix the split and the denominator of 1000000 used for
 * ordinary values. GpsRationalRule fixes the scaling, rounding and saturation of large or invalid
 * values, and coordinateOfFix is checked on a parsed log line.
 */
#include "geotag/gps_coordinate.h"

#include <gtest/gtest.h>

#include <limits>

#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

struct DmsCase {
    double value;
    GpsRational degrees, minutes, seconds;
};

class DegreesMinutesSecondsRule : public ::testing::TestWithParam<DmsCase> {};

TEST_P(DegreesMinutesSecondsRule, GivesTheDocumentedRationals) {
    // Worked split for 22.5431: 0.5431 × 60 = 32.586 minutes, so 32, and 0.586 × 60 = 35.16
    // seconds.
    const DegreesMinutesSeconds dms = degreesMinutesSeconds(GetParam().value);
    EXPECT_EQ(gpsRational(dms.degrees), GetParam().degrees);
    EXPECT_EQ(gpsRational(dms.minutes), GetParam().minutes);
    EXPECT_EQ(gpsRational(dms.seconds), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DegreesMinutesSecondsRule,
    ::testing::Values(
        DmsCase{22.5431, {22000000, 1000000}, {32000000, 1000000}, {35160000, 1000000}},
        DmsCase{113.9034, {113000000, 1000000}, {54000000, 1000000}, {12240000, 1000000}},
        DmsCase{51.5, {51000000, 1000000}, {30000000, 1000000}, {0, 1000000}},
        // Seconds that round up to 60 are not carried into the minutes.
        DmsCase{179.9999999, {179000000, 1000000}, {59000000, 1000000}, {60000000, 1000000}},
        DmsCase{0, {0, 1000000}, {0, 1000000}, {0, 1000000}},
        // The log keeps magnitudes; a stray sign does not reach the unsigned rationals.
        DmsCase{-22.5431, {22000000, 1000000}, {32000000, 1000000}, {35160000, 1000000}}));

TEST(GpsRationalRule, ShrinksTheDenominatorForLargeValues) {
    // The expectations put the edge between 2147.48364 × 10^6 = 2147483640 and 2147.48365 × 10^6 =
    // 2147483650, either side of 2^31 − 1 = 2147483647: the first keeps the denominator 10^6, the
    // second drops to 10^5.
    EXPECT_EQ(gpsRational(2147.48364), (GpsRational{2147483640, 1000000}));
    EXPECT_EQ(gpsRational(2147.48365), (GpsRational{214748365, 100000}));
    EXPECT_EQ(gpsRational(5000000), (GpsRational{500000000, 100}));
    // Rounded half to even.
    EXPECT_EQ(gpsRational(300000000.5), (GpsRational{300000000, 1}));
    EXPECT_EQ(gpsRational(300000001.5), (GpsRational{300000002, 1}));
    // A value too large for any denominator saturates at the unsigned 32-bit maximum over 1, and
    // NaN gives zero over the usual 10^6.
    EXPECT_EQ(gpsRational(1e300), (GpsRational{4294967295u, 1}));
    EXPECT_EQ(gpsRational(std::numeric_limits<double>::quiet_NaN()), (GpsRational{0, 1000000}));
}

TEST(CoordinateOfFix, ReadsTheFieldTextAndTreatsNullAsZero) {
    // The latitude field is left empty.
    const TrackPoint fix = parseLogLine("2008/05/12 10:00:00,113.9034,E,,N,0,0,1,1,,,");
    const DegreesMinutesSeconds longitude = coordinateOfFix(fix, Field::Longitude);
    EXPECT_EQ(longitude.degrees, 113);
    EXPECT_EQ(longitude.minutes, 54);
    // 0.9034 × 60 = 54.204 minutes, so 54, and 0.204 × 60 = 12.24 seconds.
    EXPECT_DOUBLE_EQ(longitude.seconds, 12.24);
    const DegreesMinutesSeconds latitude = coordinateOfFix(fix, Field::Latitude);
    EXPECT_EQ(latitude.degrees, 0);
    EXPECT_EQ(latitude.minutes, 0);
    EXPECT_EQ(latitude.seconds, 0);
}

}  // namespace
}  // namespace corvane
