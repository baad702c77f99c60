#include <gtest/gtest.h>

#include "import_test_support.h"
#include "tracklog/geo_distance.h"

namespace corvane {
namespace {

using test::ExpectedFix;
using test::expectFixes;
using test::importFile;

double kmhBetween(double lat1, double lon1, double lat2, double lon2, double seconds) {
    return static_cast<double>(GeoDistance(kUnitKilometres, lat1, lon1, lat2, lon2)) /
           (seconds / 3600);
}

TEST(GpxImportTest, ReadsGpx10PointsSpeedsAndWaypoints) {
    const ImportedLog log = importFile("gpx10_speed.gpx");
    EXPECT_EQ(log.format, TrackFormat::Gpx);
    expectFixes(log.fixes,
                {ExpectedFix{47.5, -122.25, "2011/06/01 08:00:00", 13, std::nullopt, -1, 0},
                 ExpectedFix{47.6, -122.3, "2011/06/01 09:00:00", 100, 9.0, 1, 1},
                 ExpectedFix{47.601, -122.301, "2011/06/01 09:00:10", 101, 10.8, 1, 1},
                 ExpectedFix{-33.85, 151.2, "2011/06/01 10:00:00", -3, std::nullopt, 1, 2},
                 ExpectedFix{-33.851, 151.2, "2011/06/01 10:00:10", std::nullopt,
                             kmhBetween(-33.85, 151.2, -33.851, 151.2, 10), 1, 2}});
    EXPECT_EQ(log.journeys, 2u);
    EXPECT_EQ(log.trackPoints, 4u);
    EXPECT_EQ(log.landmarks, 1u);
    EXPECT_EQ(log.fixesWithoutTime, 0u);
}

TEST(GpxImportTest, ReadsRoutesAndTheSpeedOfExtensions) {
    const ImportedLog log = importFile("gpx11_route_extensions.gpx");
    expectFixes(log.fixes, {ExpectedFix{10, 20, "", std::nullopt, std::nullopt, 1, 1},
                            ExpectedFix{10.5, 20.5, "", std::nullopt, std::nullopt, 1, 1},
                            ExpectedFix{51.5, -0.1, "2020/05/05 10:00:00", 35, 18.0, 1, 2},
                            ExpectedFix{51.5009, -0.1, "2020/05/05 10:00:10", 36,
                                        kmhBetween(51.5, -0.1, 51.5009, -0.1, 10), 1, 2},
                            ExpectedFix{51.5018, -0.1, "", 37, std::nullopt, 1, 2}});
    EXPECT_EQ(log.fixesWithoutTime, 3u);
}

TEST(GpxImportTest, ReadsGpxWithoutANamespace) {
    const ImportedLog log = importFile("gpx_no_namespace.gpx");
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

TEST(GpxImportTest, HourOffsetShiftsEveryTime) {
    ImportOptions options;
    options.hourOffset = 2;
    const ImportedLog log = importFile("gpx10_speed.gpx", options);
    EXPECT_EQ(test::timeText(log.fixes[0]), "2011/06/01 10:00:00");
    EXPECT_EQ(test::timeText(log.fixes[4]), "2011/06/01 12:00:10");
}

struct ErrorCase {
    std::string file;
    std::string error;  // after "<path>, "
};

class GpxErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GpxErrorTest, NamesFileAndLine) {
    const auto& [file, error] = GetParam();
    try {
        importFile(file);
        FAIL() << "no error";
    } catch (const TrackImportError& failure) {
        EXPECT_EQ(failure.what(), test::importData(file).string() + ", " + error);
        EXPECT_EQ(failure.file(), test::importData(file));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GpxErrorTest,
    ::testing::Values(
        ErrorCase{"gpx_truncated.gpx",
                  "line 5: the XML is not well-formed: no element found (the file ends in the "
                  "middle of its XML: is it cut short?)"},
        ErrorCase{"gpx_bad_time.gpx", "line 5: the time \"yesterday\" is not a date and time"},
        ErrorCase{"gpx_bad_latitude.gpx",
                  "line 5: the position 91.000000, 2.000000 lies outside the globe"},
        ErrorCase{"gpx_missing_longitude.gpx", "line 5: a trkpt without its lon attribute"}));

TEST(GpxImportTest, RefusesAnotherDocumentReadAsGpx) {
    ImportOptions options;
    options.format.format = TrackFormat::Gpx;
    try {
        importFile("kml_tracks.kml", options);
        FAIL() << "no error";
    } catch (const TrackImportError& failure) {
        EXPECT_NE(std::string(failure.what()).find("the document is a <kml>, not a GPX file"),
                  std::string::npos)
            << failure.what();
    }
}

}  // namespace
}  // namespace corvane
