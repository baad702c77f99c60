// Outside readers judge what we write: gpsbabel must find the same points in our GPX, KML and
// NMEA files, and xmllint must accept the XML.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "export/file_export.h"
#include "export_test_fixes.h"
#include "test_paths.h"
#include "tracklog/date_time.h"

namespace corvane {
namespace {

using test::runCommand;
using test::shellQuoted;

struct ReadPoint {
    double latitude;
    double longitude;
    std::string dateTime;  // "yyyy/MM/dd HH:mm:ss", empty when the reader found no time
};

// Splits a unicsv line; descriptions with commas come in double quotes.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// The track points gpsbabel reads from file, through its unicsv output.
std::vector<ReadPoint> readWithGpsbabel(const std::string& type,
                                        const std::filesystem::path& file) {
    const auto result = runCommand("TZ=UTC gpsbabel -t -i " + type + " -f " +
                                   shellQuoted(file.string()) + " -o unicsv -F -");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::stringstream lines(result.output);
    std::string line;
    std::getline(lines, line);
    const auto header = splitCsv(line);
    const auto column = [&](std::string_view name) {
        return std::find(header.begin(), header.end(), name) - header.begin();
    };
    const auto latitude = column("Latitude"), longitude = column("Longitude");
    const auto date = column("Date"), time = column("Time");
    std::vector<ReadPoint> points;
    while (std::getline(lines, line)) {
        const auto fields = splitCsv(line);
        ReadPoint point{test::leadingNumber(fields.at(latitude)),
                        test::leadingNumber(fields.at(longitude)), ""};
        if (date < std::ssize(fields) && time < std::ssize(fields)) {
            point.dateTime = fields[date] + " " + fields[time];
        }
        points.push_back(point);
    }
    return points;
}

// Fixes in every hemisphere, with small and long coordinates, over two days.
std::vector<TrackPoint> variedFixes() {
    std::vector<TrackPoint> fixes;
    for (int i = 0; i < 40; ++i) {
        TrackPoint fix = test::exampleFix(i * 7919);
        fix.latitude = std::fmod(0.0000123 + i * 2.345678912, 89.9);
        fix.longitude = std::fmod(0.000001 + i * 9.87654321, 179.9);
        fix.ns = LetterText(i % 2 == 0 ? "N" : "S");
        fix.ew = LetterText(i % 3 == 0 ? "W" : "E");
        fix.altitude = i * 13 - 100;
        fixes.push_back(fix);
    }
    return fixes;
}

class OracleTest : public ::testing::Test {
protected:
    void SetUp() override { store_.assign(variedFixes()); }

    std::filesystem::path exportAs(std::string_view format) {
        return exportViewToFile(store_, *fileFormatByName(format), dir_ / "trip", 1);
    }

    void expectSamePoints(const std::vector<ReadPoint>& points, bool withTimes) {
        ASSERT_EQ(points.size(), store_.recordCount());
        for (std::size_t row = 0; row < points.size(); ++row) {
            const TrackPoint& fix = store_.viewFix(row);
            EXPECT_NEAR(points[row].latitude, fix.signedLatitude(), 1.01e-6) << row;
            EXPECT_NEAR(points[row].longitude, fix.signedLongitude(), 1.01e-6) << row;
            if (withTimes) {
                EXPECT_EQ(points[row].dateTime, formatLogDateTime(fix.gpsDateTime)) << row;
            }
        }
    }

    test::TempDir dir_;
    LogStore store_;
};

TEST_F(OracleTest, GpsbabelReadsOurGpx) {
    expectSamePoints(readWithGpsbabel("gpx", exportAs("gpx")), true);
}

// gpsbabel merges a $GPGGA into the sentence before it only when the $GPGGA comes first, and our
// files carry $GPRMC first, so each kind of sentence is read on its own: $GPRMC with the date
// and time, $GPGGA (no date of its own) for the positions.
TEST_F(OracleTest, GpsbabelReadsOurNmea) {
    const auto file = exportAs("nmea");
    expectSamePoints(readWithGpsbabel("nmea,gpgga=0", file), true);
    expectSamePoints(readWithGpsbabel("nmea,gprmc=0,date=20080315", file), false);
}

TEST_F(OracleTest, GpsbabelReadsOurKml) {
    expectSamePoints(readWithGpsbabel("kml", exportAs("kml")), false);
}

TEST_F(OracleTest, GpxValidatesAgainstTheGpx11Schema) {
    const auto schema = test::dataDir() / "schemas" / "gpx11.xsd";
    const auto result = runCommand("xmllint --noout --schema " + shellQuoted(schema.string()) +
                                   " " + shellQuoted(exportAs("gpx").string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// Whatever a log holds, the GPX validates, and a reader finds exactly the points with a position.
TEST_F(OracleTest, GpxOfHostileFixesValidatesAndKeepsEveryPointWithAPosition) {
    std::vector<TrackPoint> fixes;
    std::size_t positioned = 0;
    for (const test::HostileFix& hostile : test::hostileFixes()) {
        fixes.push_back(hostile.fix);
        positioned += hostile.gpxCoordinates.empty() ? 0 : 1;
    }
    store_.assign(fixes);
    const auto file = exportAs("gpx");
    const auto schema = test::dataDir() / "schemas" / "gpx11.xsd";
    const auto result = runCommand("xmllint --noout --schema " + shellQuoted(schema.string()) +
                                   " " + shellQuoted(file.string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(readWithGpsbabel("gpx", file).size(), positioned);
}

TEST_F(OracleTest, KmlIsWellFormed) {
    const auto result = runCommand("xmllint --noout " + shellQuoted(exportAs("kml").string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// The KML document is named after the file, whose name may hold any byte but "/" and NUL.
TEST_F(OracleTest, KmlOfAnyFileNameIsWellFormed) {
    const std::string name = "trip \x01\x1F\t\r\n \xFF\xC3 \xEF\xBF\xBE <&]]> \xC3\xA9";
    const auto file = exportViewToFile(store_, *fileFormatByName("kml"), dir_ / name, 1);
    const auto result = runCommand("xmllint --noout " + shellQuoted(file.string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

}  // namespace
}  // namespace corvane
