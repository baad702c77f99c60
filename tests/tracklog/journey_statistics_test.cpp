/*
 * Checks the geodesic distance, the time texts, the journey statistics built from parsed log
 * lines, and the text lines of the statistics panel. GeoDistance is compared three ways: with
 * closed forms derived by hand, with Andoyer's formula recomputed in long double, and with the
 * same formula in __float128. The statistics tests follow the order a load uses, as statisticsOf
 * does. JourneyStatistic is called once per parsed fix, then settleDistances fills totalDistance.
 * The panel tests render the settled statistics as seven caption and value pairs for each unit
 * code.
 */
#include "tracklog/journey_statistics.h"

#include <gtest/gtest.h>

#include <quadmath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tracklog/geo_distance.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/statistics_panel.h"

namespace corvane {
namespace {

// One degree of longitude on the equator is a·π/180 with a = 6378.135 km, about 111.32 km; the
// unit-word test shows this as "111.32 KMs".
constexpr long double kEquatorDegreeKm = 6378.135L * std::numbers::pi_v<long double> / 180;

// One GeoDistance case. The cases show unit 0 as kilometres, 1 as miles and 2 as nautical miles,
// with any other code falling back to kilometres. Expected and tolerance are in that unit, and a
// tolerance of 0 demands an exact result.
struct DistanceCase {
    const char* name;
    int unit;
    double lat1, lon1, lat2, lon2;
    long double expected;
    long double tolerance;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const DistanceCase& c, std::ostream* out) {
    *out << c.name;
}

class GeoDistanceTest : public ::testing::TestWithParam<DistanceCase> {};

// Identical points and antipodes make the plain formula divide by zero (ω = 0, or c = 0 in h1).
// The NaN check therefore gives a failure of its own if GeoDistance lets such a value through.
TEST_P(GeoDistanceTest, MatchesHandComputedDistance) {
    const DistanceCase& c = GetParam();
    const long double distance = GeoDistance(c.unit, c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_FALSE(std::isnan(distance));
    // EXPECT_NEAR works in double; agreement beyond double precision is checked by the precision
    // tests below.
    EXPECT_NEAR(static_cast<double>(distance), static_cast<double>(c.expected),
                static_cast<double>(c.tolerance));
}

// The nautical expectation is derived from the miles value (km / 1.609344 · 0.8684). Two points on
// the same pole are one point whatever their longitudes, so they must give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeoDistanceTest,
    ::testing::Values(
        // On the equator the ellipsoid terms vanish: exactly a · Δλ.
        DistanceCase{"equator_km", 0, 0, 0, 0, 1, kEquatorDegreeKm, 1e-9L},
        DistanceCase{"equator_west_to_east", 0, 0, -0.5, 0, 0.5, kEquatorDegreeKm, 1e-9L},
        DistanceCase{"equator_miles", 1, 0, 0, 0, 1, kEquatorDegreeKm / 1.609344L, 1e-9L},
        DistanceCase{"equator_nautical", 2, 0, 0, 0, 1, kEquatorDegreeKm / 1.609344L * 0.8684L,
                     1e-9L},
        DistanceCase{"other_unit_is_km", 7, 0, 0, 0, 1, kEquatorDegreeKm, 1e-9L},
        DistanceCase{"meridian_degree", 0, 0, 0, 1, 0, 110.5731034552L, 1e-8L},
        DistanceCase{"same_position", 0, 22.5, 113.9, 22.5, 113.9, 0, 0},
        DistanceCase{"antipodes_on_equator", 0, 0, 0, 0, 180,
                     std::numbers::pi_v<long double> * 6378.135L, 1e-9L},
        // Antipodes: the ellipsoid terms stay finite; half a meridian is πa(1 - f/2).
        DistanceCase{"pole_to_pole", 0, 90, 0, -90, 0,
                     std::numbers::pi_v<long double> * 6378.135L * (1 - 0.5L / 298.257223563L),
                     1e-6L},
        // F = 0, G = 30°, L = 90°: πa(1 - f/8), in miles.
        DistanceCase{
            "antipodes_off_axis", 1, 30, 40, -30, -140,
            std::numbers::pi_v<long double> * 6378.135L * (1 - 0.125L / 298.257223563L) / 1.609344L,
            1e-6L},
        DistanceCase{"same_pole_other_longitude", 0, 90, 10, 90, 50, 0, 1e-9L}),
    [](const auto& info) { return std::string(info.param.name); });

// Andoyer's formula exactly as written, with the library's extended functions throughout.
long double referenceAndoyer(long double lat1, long double lon1, long double lat2,
                             long double lon2) {
    // f is the mean latitude, g half the latitude difference and l half the longitude difference,
    // all in radians from the library's own DegreeToRadian.
    const long double f = (DegreeToRadian(lat1) + DegreeToRadian(lat2)) / 2;
    const long double g = (DegreeToRadian(lat1) - DegreeToRadian(lat2)) / 2;
    const long double l = (DegreeToRadian(lon2) - DegreeToRadian(lon1)) / 2;
    const auto sq = [](long double x) { return x * x; };
    const long double s = sq(std::sin(g)) * sq(std::cos(l)) + sq(std::cos(f)) * sq(std::sin(l));
    const long double c = sq(std::cos(g)) * sq(std::cos(l)) + sq(std::sin(f)) * sq(std::sin(l));
    // ω is half the central angle on the sphere, taken with atan2 of the two square roots so it
    // stays accurate for both tiny and near-antipodal separations.
    const long double omega = std::atan2(std::sqrt(s), std::sqrt(c));
    // r, h1 and h2 are Andoyer's correction terms; s or c at zero (same point or antipodes) makes
    // them divide by zero, which is why the cases here avoid those pairs.
    const long double r = std::sqrt(s * c) / omega;
    const long double h1 = (3 * r - 1) / (2 * c);
    const long double h2 = (3 * r + 1) / (2 * s);
    const long double flattening = 1 / 298.257223563L;
    // Spherical arc 2ωa, corrected by the flattening terms weighted by h1 and h2.
    return 2 * omega * 6378.135L *
           (1 + flattening * h1 * sq(std::sin(f)) * sq(std::cos(g)) -
            flattening * h2 * sq(std::cos(f)) * sq(std::sin(g)));
}

// The fast angle paths must agree with the plain formula to extended precision: neighbouring
// fixes a metre apart, journeys apart, and angles on either side of the 1/128 rad boundaries.
TEST(GeoDistancePrecisionTest, AgreesWithThePlainFormula) {
    // The first two pairs are about a metre apart. The next one spans a long distance. The fourth
    // and fifth put latitude and longitude near 1/128 rad (0.4476°) and twice that. The sixth
    // crosses the ±180° meridian, the seventh is nearly antipodal, and the last spans two
    // hemispheres.
    const std::vector<std::array<long double, 4>> pairs = {
        {22.54321L, 113.954321L, 22.543219L, 113.954329L},
        {-33.8688L, 151.2093L, -33.86881L, 151.20931L},
        {51.5L, -0.1L, 48.85L, 2.35L},
        {0.4476L, 0.0L, 0.4477L, 0.0L},
        {0, 0.8952L, 0, 0.8954L},
        {60.0L, -179.9999L, 60.0001L, 179.9999L},
        {-89.9L, 10, 89.9L, -170},
        {12.3L, 45.6L, -40.2L, -100.5L},
    };
    for (const auto& [lat1, lon1, lat2, lon2] : pairs) {
        const long double expected = referenceAndoyer(lat1, lon1, lat2, lon2);
        const long double actual = GeoDistance(0, lat1, lon1, lat2, lon2);
        // The bound is relative (1e-17 of the expected value), so long journeys allow a larger
        // absolute difference; the pair is printed to identify a failure.
        EXPECT_LE(std::fabs(actual - expected), 1e-17L * expected)
            << static_cast<double>(lat1) << "," << static_cast<double>(lon1) << " "
            << static_cast<double>(lat2) << "," << static_cast<double>(lon2);
    }
}

// Andoyer's formula in quadruple precision on the same extended radians: our distance must stay
// within a few units of the last place of the extended result, at every scale from neighbouring
// fixes a decimetre apart to continents.
long double quadAndoyer(long double lat1, long double lon1, long double lat2, long double lon2) {
    using Quad = __float128;
    // Starting from the long double radians keeps both sides on the same rounded inputs, so only
    // the arithmetic precision differs.
    const Quad phi1 = DegreeToRadian(lat1);
    const Quad phi2 = DegreeToRadian(lat2);
    const Quad f = (phi1 + phi2) / 2;
    const Quad g = (phi1 - phi2) / 2;
    // One operand is widened before the subtraction so the difference itself is formed in quad
    // precision.
    const Quad l = (static_cast<Quad>(DegreeToRadian(lon2)) - DegreeToRadian(lon1)) / 2;
    const auto sq = [](Quad x) { return x * x; };
    const Quad s = sq(sinq(g)) * sq(cosq(l)) + sq(cosq(f)) * sq(sinq(l));
    const Quad c = sq(cosq(g)) * sq(cosq(l)) + sq(sinq(f)) * sq(sinq(l));
    const Quad omega = atan2q(sqrtq(s), sqrtq(c));
    const Quad r = sqrtq(s * c) / omega;
    const Quad h1 = (3 * r - 1) / (2 * c);
    const Quad h2 = (3 * r + 1) / (2 * s);
    const Quad flattening = 1 / static_cast<Quad>(298.257223563L);
    // The quad result is rounded once to long double for comparison.
    return static_cast<long double>(2 * omega * static_cast<Quad>(6378.135L) *
                                    (1 + flattening * h1 * sq(sinq(f)) * sq(cosq(g)) -
                                     flattening * h2 * sq(cosq(f)) * sq(sinq(g))));
}

TEST(GeoDistancePrecisionTest, WithinAFewUnitsOfTheLastExtendedPlace) {
    // The tolerance is a relative error of eight long double epsilons.
    constexpr long double kUnitsInLastPlace = 8;
    const long double tolerance = kUnitsInLastPlace * std::numeric_limits<long double>::epsilon();
    // A fixed seed keeps the 30,000 sampled pairs the same on every run.
    std::mt19937_64 random(20080315);
    // Latitudes stay inside ±89.9 so the first point of each pair avoids the poles.
    std::uniform_real_distribution<double> latitude(-89.9, 89.9);
    std::uniform_real_distribution<double> longitude(-180, 180);
    // Offsets range from 1e-6 degrees (about a decimetre) up to 30 degrees, with 5000 random pairs
    // at each scale.
    for (const double step : {1e-6, 1e-4, 5e-3, 0.05, 1.0, 30.0}) {
        std::uniform_real_distribution<double> offset(-step, step);
        long double worst = 0;
        for (int i = 0; i < 5000; ++i) {
            const double lat1 = latitude(random);
            const double lon1 = longitude(random);
            const double lat2 = lat1 + offset(random);
            const double lon2 = lon1 + offset(random);
            const long double expected = quadAndoyer(lat1, lon1, lat2, lon2);
            const long double actual = GeoDistance(0, lat1, lon1, lat2, lon2);
            // Only the worst relative error per scale is kept, so a failure reports the scale
            // rather than the single pair.
            worst = std::max(worst, std::fabs(actual - expected) / expected);
        }
        EXPECT_LE(worst, tolerance) << "pairs up to " << step << " degrees apart";
    }
}

// Exact equality: converting 180 must give the long double π itself, so the conversion cannot go
// through a double-precision π.
TEST(DegreeToRadianTest, UsesExtendedPi) {
    EXPECT_EQ(DegreeToRadian(180), std::numbers::pi_v<long double>);
    EXPECT_EQ(DegreeToRadian(0), 0);
}

// Non-positive input gives the zero-padded "00:00:00", while positive input gives unpadded h:m:s.
// Hours do not wrap at a day: 2·86400 + 3·3600 + 4·60 + 5 = 183845 s is 51 h 4 min 5 s.
TEST(TimeSpendTest, WritesHoursMinutesSecondsWithoutLeadingZeros) {
    EXPECT_EQ(TimeSpend(0), "00:00:00");
    EXPECT_EQ(TimeSpend(-5), "00:00:00");
    EXPECT_EQ(TimeSpend(1 * 3600 + 2 * 60 + 3), "1:2:3");
    EXPECT_EQ(TimeSpend(2 * 86400 + 3 * 3600 + 4 * 60 + 5), "51:4:5");
    EXPECT_EQ(TimeSpend(59), "0:0:59");
    // No 16-bit wrap of the hours.
    EXPECT_EQ(TimeSpend(65536LL * 3600 + 1), "65536:0:1");
}

// The result is seconds / 3600 as a fraction, so 1800 gives 0.5 and negative input clamps to 0.
TEST(TimeSpendTest, HoursOfSeconds) {
    EXPECT_EQ(TimeSpendInHour(0), 0);
    EXPECT_EQ(TimeSpendInHour(-3600), 0);
    EXPECT_EQ(TimeSpendInHour(1800), 0.5);
    EXPECT_EQ(TimeSpendInHour(7200), 2);
}

// Feeds each parsed line in the given unit, then settles once; totalDistance holds nothing until
// settleDistances has run.
JourneyStatistics statisticsOf(const std::vector<std::string>& lines, int unit = 0) {
    JourneyStatistics statistics;
    for (const std::string& line : lines) {
        JourneyStatistic(statistics, parseLogLine(line), unit);
    }
    settleDistances(statistics);
    return statistics;
}

// 12.5 rounds half to even down to 12. One fix shows "0:0:0" total time, while two fixes at one
// instant show "00:00:00", as TimeSpend(0) does.
TEST(JourneyStatisticTest, OneFix) {
    const JourneyStatistics s = statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,12.5,1,1,,,"});
    EXPECT_EQ(s.totalDistance, 0);
    EXPECT_EQ(s.totalTimeText(), "0:0:0");
    EXPECT_EQ(s.movedTimeText(), "0:0:0");
    EXPECT_EQ(s.avgSpeed, 0);
    EXPECT_EQ(s.maxSpeed, 12);
    EXPECT_EQ(s.maxAltitude, 45);
    EXPECT_EQ(s.minAltitude, 45);
}

// A blank or a negative speed never raises maxSpeed above its starting 0.
TEST(JourneyStatisticTest, OneFixWithoutOrWithNegativeSpeedKeepsMaxSpeedZero) {
    EXPECT_EQ(statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,,1,1,,,"}).maxSpeed, 0);
    EXPECT_EQ(statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,-7,1,1,,,"}).maxSpeed, 0);
}

TEST(JourneyStatisticTest, TwoFixesAtTheSameTimeShowZeroDuration) {
    const JourneyStatistics s = statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,0,1,1,,,",
                                              "2008/03/15 12:00:00,113,E,22,N,45,0,1,1,,,"});
    EXPECT_EQ(s.totalTimeText(), "00:00:00");
    EXPECT_EQ(s.movedTimeText(), "0:0:0");
}

// Only fixes after the first whose rounded speed is above 0 count as moved, one second each. Here
// the fix at 30 counts, but the first fix at 12.5 does not.
TEST(JourneyStatisticTest, FractionalSpeedsCountRoundedHalfToEven) {
    const JourneyStatistics s = statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,12.5,1,1,,,",
                                              "2008/03/15 12:00:01,113,E,22,N,45,30.0,1,1,,,"});
    EXPECT_EQ(s.maxSpeed, 30);
    EXPECT_EQ(s.movedFixCount, 1);
    EXPECT_EQ(s.movedTimeText(), "0:0:1");

    EXPECT_EQ(statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,3.5,1,1,,,"}).maxSpeed, 4);
    EXPECT_EQ(statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,2.5,1,1,,,"}).maxSpeed, 2);
    // 0.4 rounds to 0: not a moving fix.
    EXPECT_EQ(statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,0,1,1,,,",
                            "2008/03/15 12:00:01,113,E,22,N,45,0.4,1,1,,,"})
                  .movedFixCount,
              0);
}

// Total time runs from the first to the last fix: 183846 s, shown as 51:4:6. Moved time counts
// only the two moving fixes after the first, not the two-day gap.
TEST(JourneyStatisticTest, TotalTimeSpansGapsBetweenJourneys) {
    const JourneyStatistics s = statisticsOf({"2008/03/15 12:00:00,113,E,22,N,45,5,1,1,,,",
                                              "2008/03/15 12:00:01,113,E,22,N,45,5,1,1,,,",
                                              "2008/03/17 15:04:06,113,E,22,N,45,5,1,2,,,"});
    EXPECT_EQ(s.totalSeconds, 2 * 86400 + 3 * 3600 + 4 * 60 + 6);
    EXPECT_EQ(s.totalTimeText(), "51:4:6");
    EXPECT_EQ(s.movedTimeText(), "0:0:2");
}

// Fixes with a blank latitude or longitude are skipped for distance, so only the 0 to 1 degree
// step counts in both the E/N and the W/S hemispheres.
TEST(JourneyStatisticTest, UnreadablePositionAddsNoDistanceInAnyHemisphere) {
    for (const char* hemisphere : {"E,0,N", "W,0,S"}) {
        const std::string at0 = std::string("2008/03/15 12:00:00,0,") + hemisphere + ",0,0,1,1,,,";
        const std::string noLatitude = "2008/03/15 12:00:01,5,E,,N,0,0,1,1,,,";
        const std::string noLongitude = "2008/03/15 12:00:02,,E,5,N,0,0,1,1,,,";
        const std::string at1 = std::string("2008/03/15 12:00:03,1,") + hemisphere + ",0,0,1,1,,,";
        const JourneyStatistics s = statisticsOf({at0, noLatitude, noLongitude, at1});
        EXPECT_NEAR(static_cast<double>(s.totalDistance), static_cast<double>(kEquatorDegreeKm),
                    1e-9)
            << hemisphere;
    }
}

// Repeated positions add nothing. The steps are 0 to 1°W (one degree) and 1°W to 1°E (two
// degrees), so the total is three degrees.
TEST(JourneyStatisticTest, SamePositionAddsNothingAndKeepsTheStoredPosition) {
    const JourneyStatistics s = statisticsOf(
        {"2008/03/15 12:00:00,0,E,0,N,0,0,1,1,,,", "2008/03/15 12:00:01,0,E,0,N,0,0,1,1,,,",
         "2008/03/15 12:00:02,1,W,0,N,0,0,1,1,,,", "2008/03/15 12:00:03,1,W,0,N,0,0,1,1,,,",
         "2008/03/15 12:00:04,1,E,0,N,0,0,1,1,,,"});
    // 0 to 1°W, then 1°W to 1°E.
    EXPECT_NEAR(static_cast<double>(s.totalDistance), static_cast<double>(3 * kEquatorDegreeKm),
                1e-9);
}

// The distances are measured when the statistics settle; fixes added afterwards go on from the
// last position that counted.
TEST(JourneyStatisticTest, SettlingTwiceGoesOnFromTheLastPosition) {
    // totalDistance accumulates across settles: the second settle measures from 1°E, so 1 to 1
    // adds nothing, 1 to 3 adds two degrees, and the total becomes three.
    JourneyStatistics s;
    JourneyStatistic(s, parseLogLine("2008/03/15 12:00:00,0,E,0,N,0,0,1,1,,,"), 0);
    JourneyStatistic(s, parseLogLine("2008/03/15 12:00:01,1,E,0,N,0,0,1,1,,,"), 0);
    settleDistances(s);
    EXPECT_NEAR(static_cast<double>(s.totalDistance), static_cast<double>(kEquatorDegreeKm), 1e-9);
    JourneyStatistic(s, parseLogLine("2008/03/15 12:00:02,1,E,0,N,0,0,1,1,,,"), 0);
    JourneyStatistic(s, parseLogLine("2008/03/15 12:00:03,3,E,0,N,0,0,1,1,,,"), 0);
    settleDistances(s);
    EXPECT_NEAR(static_cast<double>(s.totalDistance), static_cast<double>(3 * kEquatorDegreeKm),
                1e-9);
}

TEST(JourneyStatisticTest, DistanceInTheUnitGiven) {
    const std::vector<std::string> lines = {"2008/03/15 12:00:00,0,E,0,N,0,0,1,1,,,",
                                            "2008/03/15 12:00:01,1,E,0,N,0,0,1,1,,,"};
    JourneyStatistics miles = statisticsOf(lines, 1);
    roundTotalDistance(miles);
    EXPECT_EQ(statisticsPanelLines(miles, 1)[0].value, "69.17 Miles");
    JourneyStatistics km = statisticsOf(lines, 0);
    roundTotalDistance(km);
    EXPECT_EQ(statisticsPanelLines(km, 0)[0].value, "111.32 KMs");
}

// The average speed is the unrounded distance per hour of moved time (one second per moving fix).
TEST(JourneyStatisticTest, AverageSpeedFromMovedSeconds) {
    // A jump just over 50 km, then standing still at speed 1: only the fixes count, not the time.
    const double jumpDegrees = 50.0001 / static_cast<double>(kEquatorDegreeKm);
    // The jump is made once, by the first looped fix. Every fix has speed 1, so each counts one
    // moved second even though they are 10 s apart. 3600 fixes make one hour, giving 50.0001 km/h
    // shown as 50; 1800 fixes make half an hour, giving 100.0002, shown as 100.
    for (const auto& [moving, average] : {std::pair{3600, 50}, std::pair{1800, 100}}) {
        JourneyStatistics s;
        TrackPoint fix = parseLogLine("2008/03/15 12:00:00,0,E,0,N,0,1,1,1,,,");
        JourneyStatistic(s, fix, 0);
        fix.longitude = jumpDegrees;
        for (int i = 0; i < moving; ++i) {
            fix.gpsDateTime = fix.gpsDateTime.plusSeconds(10);
            JourneyStatistic(s, fix, 0);
        }
        settleDistances(s);
        EXPECT_EQ(s.avgSpeed, average) << moving;
        EXPECT_EQ(s.movedFixCount, moving);
    }
}

// The average is taken at the last moving fix: distance that standing fixes add later leaves it.
TEST(JourneyStatisticTest, AverageSpeedFromTheDistanceAtTheLastMovingFix) {
    // Only the second fix is moving (speed 1), so the average is one degree over one second, about
    // 400,750 km/h. The third fix at speed 0 still adds a degree to totalDistance.
    const JourneyStatistics s = statisticsOf({"2008/03/15 12:00:00,0,E,0,N,0,1,1,1,,,",
                                              "2008/03/15 12:00:01,1,E,0,N,0,1,1,1,,,",
                                              "2008/03/15 12:00:02,2,E,0,N,0,0,1,1,,,"});
    const long double oneDegree = static_cast<double>(GeoDistance(0, 0, 0, 0, 1));
    EXPECT_EQ(s.avgSpeed, static_cast<std::int32_t>(oneDegree / TimeSpendInHour(1)));
    EXPECT_EQ(s.totalDistance, 2 * oneDegree);
}

// A blank altitude and -99999 both leave hasAltitude false. Readable negative altitudes count, and
// the blank in between is skipped.
TEST(JourneyStatisticTest, AltitudesOnlyFromReadableValues) {
    const JourneyStatistics none = statisticsOf(
        {"2008/03/15 12:00:00,0,E,0,N,,0,1,1,,,", "2008/03/15 12:00:01,0,E,0,N,-99999,0,1,1,,,"});
    EXPECT_FALSE(none.hasAltitude);

    const JourneyStatistics negative = statisticsOf({"2008/03/15 12:00:00,0,E,0,N,-10,0,1,1,,,",
                                                     "2008/03/15 12:00:01,0,E,0,N,,0,1,1,,,",
                                                     "2008/03/15 12:00:02,0,E,0,N,-5,0,1,1,,,"});
    EXPECT_TRUE(negative.hasAltitude);
    EXPECT_EQ(negative.maxAltitude, -5);
    EXPECT_EQ(negative.minAltitude, -10);
}

// Rounds to two decimals: 12.344999 becomes 12.34 and 0.006 becomes 0.01.
TEST(JourneyStatisticTest, RoundsTheDistanceToTwoDecimals) {
    JourneyStatistics s;
    s.totalDistance = 12.344999L;
    roundTotalDistance(s);
    EXPECT_NEAR(static_cast<double>(s.totalDistance), 12.34, 1e-12);
    s.totalDistance = 0.006L;
    roundTotalDistance(s);
    EXPECT_NEAR(static_cast<double>(s.totalDistance), 0.01, 1e-12);
}

struct PanelCase {
    std::int32_t unit;
    std::vector<std::string> lines;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << "unit " << c.unit;
}

class StatisticsPanelTest : public ::testing::TestWithParam<PanelCase> {};

// Heights and speeds keep the log's numbers whatever the words say.
TEST_P(StatisticsPanelTest, SevenLinesInTheUnitWords) {
    JourneyStatistics s = statisticsOf(
        {"2008/03/15 12:00:00,0,E,0,N,120,0,1,1,,,", "2008/03/15 13:02:03,0,E,0,N,-3,31,1,1,,,"});
    s.totalDistance = 111.32L;
    std::vector<std::string> shown;
    for (const PanelLine& line : statisticsPanelLines(s, GetParam().unit)) {
        shown.push_back(line.caption + " " + line.value);
    }
    EXPECT_EQ(shown, GetParam().lines);
}

// Units 1 and 2 both give mile and foot words, and the heights 120 and -3 appear unconverted in
// every unit.
INSTANTIATE_TEST_SUITE_P(
    Units, StatisticsPanelTest,
    ::testing::Values(
        PanelCase{0,
                  {"Total Distance: 111.32 KMs", "Max Height: 120 Meters", "Max Speed: 31 KMs/h",
                   "Min Height: -3 Meters", "Total Time: 1:2:3", "Total Moved Time: 0:0:1",
                   "Avg. Spd.: 0 KMs/h"}},
        PanelCase{1,
                  {"Total Distance: 111.32 Miles", "Max Height: 120 Feet", "Max Speed: 31 Miles/h",
                   "Min Height: -3 Feet", "Total Time: 1:2:3", "Total Moved Time: 0:0:1",
                   "Avg. Spd.: 0 Miles/h"}},
        PanelCase{2,
                  {"Total Distance: 111.32 Miles", "Max Height: 120 Feet", "Max Speed: 31 Miles/h",
                   "Min Height: -3 Feet", "Total Time: 1:2:3", "Total Moved Time: 0:0:1",
                   "Avg. Spd.: 0 Miles/h"}}));

// Default statistics have no altitude, so both height lines show "-", and distance and speeds show
// 0 in kilometre words.
TEST(StatisticsPanelTest, ResetStateAndNoAltitude) {
    std::vector<std::string> shown;
    for (const PanelLine& line : statisticsPanelLines(JourneyStatistics(), 0)) {
        shown.push_back(line.caption + " " + line.value);
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Total Distance: 0 KMs", "Max Height: -",
                                        "Max Speed: 0 KMs/h", "Min Height: -", "Total Time: 0:0:0",
                                        "Total Moved Time: 0:0:0", "Avg. Spd.: 0 KMs/h"}));
}

}  // namespace
}  // namespace corvane
