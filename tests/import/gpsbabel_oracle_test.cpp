// gpsbabel judges the native readers: for each file, the points it reads are the fixes we read,
// in the same order, with the same positions (to 1e-6) and times (to the second).
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace corvane {
namespace {

struct OracleCase {
    std::string file;
    std::string format;              // gpsbabel's name
    std::string selection;           // -t track points, -r route points, -w waypoints
    std::vector<std::size_t> fixes;  // our fixes that gpsbabel's points are, in order
};

class GpsbabelOracleTest : public ::testing::TestWithParam<OracleCase> {};

TEST_P(GpsbabelOracleTest, ReadsWhatGpsbabelReads) {
    const auto& [file, format, selection, indices] = GetParam();
    const ImportedLog log = test::importFile(file);
    const auto points = test::readWithGpsbabel(format, test::importData(file), selection);
    ASSERT_EQ(points.size(), indices.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TrackPoint& fix = log.fixes.at(indices[i]);
        EXPECT_NEAR(fix.signedLatitude(), points[i].latitude, 1.01e-6) << i;
        EXPECT_NEAR(fix.signedLongitude(), points[i].longitude, 1.01e-6) << i;
        EXPECT_EQ(test::timeText(fix), points[i].time) << i;
        EXPECT_EQ(fix.mode, selection == "-w" ? -1 : 1) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, GpsbabelOracleTest,
    ::testing::Values(
        OracleCase{"gpx10_speed.gpx", "gpx", "-t", {1, 2, 3, 4}},
        OracleCase{"gpx10_speed.gpx", "gpx", "-w", {0}},
        OracleCase{"gpx11_route_extensions.gpx", "gpx", "-t", {2, 3, 4}},
        OracleCase{"gpx11_route_extensions.gpx", "gpx", "-r", {0, 1}},
        OracleCase{"gpx_no_namespace.gpx", "gpx", "-t", {0, 1}},
        OracleCase{"kml_tracks.kml", "kml", "-t", {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}},
        OracleCase{"kml_tracks.kml", "kml", "-w", {6}},
        OracleCase{"nmea_gga_first.nmea", "nmea", "-t", {0, 1, 2, 3, 4}},
        OracleCase{"unicsv_oracle.csv", "unicsv", "-t", {0, 1, 2}},
        OracleCase{"unicsv_iso_times.csv", "unicsv", "-t", {0, 1, 2}}),
    [](const auto& info) {
        std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_" +
                           info.param.selection.substr(1);
        return name;
    });

}  // namespace
}  // namespace corvane
