/*
 * These tests check NMEA import. RMC and GGA sentences merge into one fix per time. Days are
 * carried over midnight and dated backwards before the first RMC, and bad sentences are counted as
 * problems. The parameterised suite feeds single sentences through importTrackBytes and checks how
 * many fixes and problems each one gives.
 */
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace corvane {
namespace {

using test::ExpectedFix;
using test::importFile;
using test::kmhBetween;

// This turns NMEA degrees and minutes into decimal degrees. For example, 48 and 7.038 give 48 +
// 7.038 / 60 = 48.1173.
double degrees(int whole, double minutes) {
    return whole + minutes / 60;
}

// RMC and GGA in either order make one fix per time; a GGA alone takes the day of the fix before
// it (the next day past midnight); wrong checksums and unreadable lines are counted and skipped.
TEST(NmeaImportTest, MakesOneFixPerTime) {
    const ImportedLog log = importFile("nmea_mixed.nmea");
    EXPECT_EQ(log.format, TrackFormat::Nmea);
    const double lat1 = degrees(48, 7.038), lon1 = degrees(11, 31.000);
    const double lat2 = degrees(48, 7.040), lon2 = degrees(11, 31.002);
    // Negative values stand for south and west, which expectFix checks against the S and W
    // letters.
    const double lat3 = -degrees(48, 7.042), lon3 = -degrees(11, 31.004);
    // Speeds given in knots are expected times 1.852 as km/h, so 10 knots is 18.52. The second and
    // third fixes expect speeds derived from positions instead. The third derives across midnight
    // over 2 seconds, from 23:59:59 to 00:00:01 on the next day.
    test::expectFixes(
        log.fixes,
        {ExpectedFix{lat1, lon1, "1999/12/31 23:59:58", 545, 10.0 * 1.852},
         ExpectedFix{lat2, lon2, "1999/12/31 23:59:59", 546, kmhBetween(lat1, lon1, lat2, lon2, 1)},
         ExpectedFix{lat3, lon3, "2000/01/01 00:00:01", 546, kmhBetween(lat2, lon2, lat3, lon3, 2)},
         ExpectedFix{degrees(48, 7.048), degrees(11, 31.010), "2000/01/01 00:00:04", std::nullopt,
                     5.0 * 1.852}});
    // Each problem holds its kind, how many lines had it and the first such line, matching the
    // counts and line numbers in the summary below.
    EXPECT_EQ(log.problems,
              (std::vector<ImportProblem>{{ImportProblemKind::BadChecksum, 1, 7},
                                          {ImportProblemKind::UnreadableSentence, 2, 10}}));
    EXPECT_EQ(describeImport(log),
              "4 track points in 1 journey and 0 landmarks read as nmea\n"
              "1 NMEA sentence with a wrong checksum, skipped (the first at line 7)\n"
              "2 lines that did not read as NMEA sentences, skipped (the first at line 10)");
}

TEST(NmeaImportTest, DatesFixesBeforeTheFirstDateBackwards) {
    const ImportedLog log = importFile("nmea_dated_later.nmea");
    ASSERT_EQ(log.fixes.size(), 3u);
    // Fixes before the first dated fix take that date going backwards, so 23:59:58 and 23:59:59
    // fall on the 14th before midnight into the 15th.
    EXPECT_EQ(test::timeText(log.fixes[0]), "2008/03/14 23:59:58");
    EXPECT_EQ(test::timeText(log.fixes[1]), "2008/03/14 23:59:59");
    EXPECT_EQ(test::timeText(log.fixes[2]), "2008/03/15 00:00:00");
    EXPECT_EQ(log.fixes[2].altitude, 545);
    // 1 knot expects 1.852 km/h.
    EXPECT_NEAR(log.fixes[2].speed, 1.852, 1e-12);
}

struct SentenceCase {
    std::string name;
    std::string line;
    std::size_t fixes;
    std::size_t problems;
};

class NmeaSentenceTest : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(NmeaSentenceTest, ReadsOrSkipsOneSentence) {
    const auto& [name, line, fixes, problems] = GetParam();
    // Each sentence is read alone with a CRLF ending, under a .nmea name.
    const ImportedLog log = importTrackBytes(line + "\r\n", "one.nmea", {});
    EXPECT_EQ(log.fixes.size(), fixes);
    EXPECT_EQ(log.problems.size(), problems);
}

// A lower-case hex checksum and a GN talker are accepted. Trailing text, a one-digit checksum, 60
// minutes, E as the latitude letter, February 30 and a word as speed each give one problem and no
// fix. Sentences without a checksum still read. A void V status, a proprietary sentence and GSA
// give neither a fix nor a problem. The last lambda names each case.
INSTANTIATE_TEST_SUITE_P(
    Sentences, NmeaSentenceTest,
    ::testing::Values(
        SentenceCase{"Rmc", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
                     1, 0},
        SentenceCase{"LowerCaseChecksum",
                     "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a", 1, 0},
        SentenceCase{"OtherTalker",
                     "$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74", 1, 0},
        SentenceCase{"Garbage",
                     "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,"
                     "W*6A trailing",
                     0, 1},
        SentenceCase{"ShortChecksum",
                     "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6", 0, 1},
        SentenceCase{"MinutesPastSixty",
                     "$GPRMC,123519,A,4860.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 0, 1},
        SentenceCase{"WrongHemisphere",
                     "$GPRMC,123519,A,4807.038,E,01131.000,E,022.4,084.4,230394,003.1,W", 0, 1},
        SentenceCase{"BadDate", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,300294,,", 0,
                     1},
        SentenceCase{"BadSpeed", "$GPRMC,123519,A,4807.038,N,01131.000,E,fast,084.4,230394,,", 0,
                     1},
        SentenceCase{"Void", "$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,,", 0, 0},
        SentenceCase{"Proprietary", "$PGRMZ,93,f,3*21", 0, 0},
        SentenceCase{"Gsa", "$GPGSA,A,3,,,,,,,,,,,,,0.0,0.0,0.0*32", 0, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
