/*
 * Tests reading unicsv files, which are delimited text with a header naming the columns, into
 * fixes with positions, times, altitudes and speeds. Speeds missing from a row are worked out from
 * the previous fix, and rows that cannot be read are listed as problems rather than stopping the
 * import. Whole files come from test data through importFile; single rows are built in memory and
 * read with importTrackBytes.
 */
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace corvane {
namespace {

using test::ExpectedFix;
using test::importFile;
using test::kmhBetween;

TEST(UnicsvImportTest, ReadsRowsAndCountsTheUnreadable) {
    const ImportedLog log = importFile("unicsv_basic.csv");
    EXPECT_EQ(log.format, TrackFormat::Unicsv);
    // The second row gives no speed, so its speed is the distance from the first row over its 10
    // seconds.
    test::expectFixes(log.fixes, {ExpectedFix{47.6, -122.3, "2011/06/01 09:00:00", 100, 9.0},
                                  ExpectedFix{47.601, -122.301, "2011/06/01 09:00:10", 101,
                                              kmhBetween(47.6, -122.3, 47.601, -122.301, 10)},
                                  ExpectedFix{47.603, -122.303, "2011/06/01 09:00:50", -4, 4.5}});
    EXPECT_EQ(log.problems,
              (std::vector<ImportProblem>{{ImportProblemKind::RowWithoutPosition, 2, 4},
                                          {ImportProblemKind::UnreadableRow, 1, 6}}));
}

// Semicolons, hemisphere columns, feet, speed units, day-first and month-first dates, degrees
// and minutes.
TEST(UnicsvImportTest, ReadsTheColumnsAsGpsbabelNamesThem) {
    const ImportedLog log = importFile("unicsv_variants.csv");
    const double lat3 = 51 + 30.5 / 60;
    test::expectFixes(
        log.fixes,
        {ExpectedFix{-51.5, -0.1, "2008/03/15 12:34:56", 305, 10 * 1.609344},
         ExpectedFix{51.6, 0.2, "2008/03/16 01:02:03", 3, 3 * 1.852},
         ExpectedFix{lat3, -0.1, "2008/03/17 23:59:59", std::nullopt,
                     kmhBetween(51.6, 0.2, lat3, -0.1, 86400 + 22 * 3600 + 57 * 60 + 56)}});
    EXPECT_TRUE(log.problems.empty());
}

TEST(UnicsvImportTest, ReadsIsoTimesInTabSeparatedFiles) {
    const ImportedLog log = importFile("unicsv_iso_times.csv");
    ASSERT_EQ(log.fixes.size(), 3u);
    EXPECT_EQ(test::timeText(log.fixes[0]), "2012/07/08 09:10:11");
    EXPECT_EQ(test::timeText(log.fixes[1]), "2012/07/08 09:10:12");
    // The third row has no time, which the count below confirms.
    EXPECT_EQ(test::timeText(log.fixes[2]), "");
    EXPECT_EQ(log.fixesWithoutTime, 1u);
}

struct RowCase {
    std::string name;
    std::string header;
    std::string row;
    double latitude;
    double longitude;
    // The expected time text, empty when the row gives no time.
    std::string time;
};

class UnicsvRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(UnicsvRowTest, ReadsOneRow) {
    const auto& [name, header, row, latitude, longitude, time] = GetParam();
    // The header and row are joined into a one-row file named with a .csv extension.
    const ImportedLog log = importTrackBytes(header + "\n" + row + "\n", "one.csv", {});
    // On failure the problems are described, so the message shows why the row was dropped.
    ASSERT_EQ(log.fixes.size(), 1u) << (log.problems.empty() ? "" : describeImport(log));
    EXPECT_NEAR(log.fixes[0].signedLatitude(), latitude, 1e-9);
    EXPECT_NEAR(log.fixes[0].signedLongitude(), longitude, 1e-9);
    EXPECT_EQ(test::timeText(log.fixes[0]), time);
}

// x is longitude and y latitude; a quoted field may hold the separator and doubled quotes; a
// two-digit year 69 reads as 2069; S 33° 51' 36" is -(33 + 0.85 + 0.01), that is -33.86; a time
// without a date gives no time; and fields beyond the header are ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, UnicsvRowTest,
    ::testing::Values(RowCase{"XY", "x,y", "2.5,1.5", 1.5, 2.5, ""},
                      RowCase{"Lng", "Lat,Lng", "-1,-2", -1, -2, ""},
                      RowCase{"Bars", "lat|lon|date", "1|2|2008/03/15", 1, 2,
                              "2008/03/15 00:00:00"},
                      RowCase{"QuotedSeparator", "name,lat,lon", "\"a, \"\"b\"\"\",3,4", 3, 4, ""},
                      RowCase{"DateTimeColumn", "lat,lon,datetime", "1,2,2008/03/15 12:34:56", 1, 2,
                              "2008/03/15 12:34:56"},
                      RowCase{"TwoDigitYears", "lat,lon,date,time", "1,2,15.03.69,01:02:03", 1, 2,
                              "2069/03/15 01:02:03"},
                      RowCase{"DateParts", "lat,lon,year,month,day", "1,2,2008,3,15", 1, 2,
                              "2008/03/15 00:00:00"},
                      RowCase{"DegreesMinutesSeconds", "lat,lon",
                              "\"S 33\xC2\xB0 51' 36\"\"\",E151 12.5", -33.86, 151 + 12.5 / 60, ""},
                      RowCase{"TimeWithoutDate", "lat,lon,time", "1,2,12:00:00", 1, 2, ""},
                      RowCase{"ExtraFieldsIgnored", "lat,lon", "1,2,3,4", 1, 2, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
