// What our own exports write reads back as the same fixes: GPX and NMEA with their times,
// altitudes and speeds, KML with its path.
#include <gtest/gtest.h>

#include <cmath>

#include "export/file_export.h"
#include "import_test_support.h"
#include "test_paths.h"
#include "tracklog/log_store.h"

namespace corvane {
namespace {

// Fixes in every hemisphere, over two days and across midnight, with logger precision.
std::vector<TrackPoint> variedFixes() {
    std::vector<TrackPoint> fixes;
    DateTime time = DateTime::fromCivil({2008, 3, 15, 23, 58, 0});
    for (int i = 0; i < 60; ++i) {
        TrackPoint fix;
        // Each step adds 1 to 5000 seconds, for example 1 second for i 0 and 2920 seconds for i 1,
        // so the times pass midnight from 23:58.
        time = time.plusSeconds(1 + (i * 7919) % 5000);
        fix.gpsDateTime = time;
        // fmod keeps the latitude below 89.9 degrees and the longitude below 179.9, and rounding
        // to 1e7 leaves seven decimals.
        fix.latitude = std::round(std::fmod(0.0000123 + i * 2.345678912, 89.9) * 1e7) / 1e7;
        fix.longitude = std::round(std::fmod(0.000001 + i * 9.87654321, 179.9) * 1e7) / 1e7;
        // The magnitudes are never negative; the hemisphere letters alternate separately, so every
        // quadrant appears.
        fix.ns = LetterText(i % 2 == 0 ? "N" : "S");
        fix.ew = LetterText(i % 3 == 0 ? "W" : "E");
        fix.altitude = i * 37 - 400;
        // Every eleventh fix, starting at i 5, has a null altitude; its value is still set, so the
        // comparison also checks the stored number.
        fix.setNull(Field::Altitude, i % 11 == 5);
        fix.speed = i * 1.25;
        // Modes 1 and 2 and journeys 1 to 3 are written, but the importer reads every fix back as
        // mode 1 and journey 1.
        fix.mode = 1 + i % 2;
        fix.journeyIndex = 1 + i / 20;
        fixes.push_back(fix);
    }
    return fixes;
}

class RoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { store_.assign(variedFixes()); }

    // Exports the whole store to dir_ under the name "trip" in the named format, then imports that
    // file with default options.
    ImportedLog exportAndImport(std::string_view format) {
        const auto file = exportViewToFile(store_, *fileFormatByName(format), dir_ / "trip", 1);
        return importTrackFile(file, {});
    }

    void expectSamePositions(const ImportedLog& log, double tolerance) {
        // Every row must come back, and in the same order, because rows are compared index by
        // index.
        ASSERT_EQ(log.fixes.size(), store_.recordCount());
        for (std::size_t row = 0; row < log.fixes.size(); ++row) {
            const TrackPoint& fix = log.fixes[row];
            const TrackPoint& original = store_.viewFix(row);
            EXPECT_NEAR(fix.signedLatitude(), original.signedLatitude(), tolerance) << row;
            EXPECT_NEAR(fix.signedLongitude(), original.signedLongitude(), tolerance) << row;
            EXPECT_EQ(fix.isNull(Field::Altitude), original.isNull(Field::Altitude)) << row;
            EXPECT_EQ(fix.altitude, original.altitude) << row;
            // Mode and journey are not carried through an export and import.
            EXPECT_EQ(fix.mode, 1);
            EXPECT_EQ(fix.journeyIndex, 1);
        }
    }

    void expectSameTimesAndSpeeds(const ImportedLog& log, double speedTolerance) {
        for (std::size_t row = 0; row < log.fixes.size(); ++row) {
            // Times must match to the second; speeds must match within the given tolerance.
            EXPECT_EQ(log.fixes[row].gpsDateTime, store_.viewFix(row).gpsDateTime) << row;
            EXPECT_NEAR(log.fixes[row].speed, store_.viewFix(row).speed, speedTolerance) << row;
        }
    }

    test::TempDir dir_;
    LogStore store_;
};

TEST_F(RoundTripTest, GpxReadsBackWithTimesAltitudesAndSpeeds) {
    const ImportedLog log = exportAndImport("gpx");
    EXPECT_EQ(log.format, TrackFormat::Gpx);
    // GPX keeps positions and speeds to within 1e-12.
    expectSamePositions(log, 1e-12);
    expectSameTimesAndSpeeds(log, 1e-12);
}

// NMEA keeps minutes to six decimals and speeds in knots to six.
TEST_F(RoundTripTest, NmeaReadsBackWithTimesAltitudesAndSpeeds) {
    const ImportedLog log = exportAndImport("nmea");
    EXPECT_EQ(log.format, TrackFormat::Nmea);
    EXPECT_TRUE(log.problems.empty());
    // A minute rounded to six decimals is off by at most 0.5e-6 minute, which is about 8.3e-9
    // degree, so 1e-8 holds.
    expectSamePositions(log, 1e-8);
    // Half a unit of 1e-6 knot is about 0.93e-6 km/h, which stays under 1e-6.
    expectSameTimesAndSpeeds(log, 1e-6);
}

TEST_F(RoundTripTest, KmlReadsBackAsItsPath) {
    const ImportedLog log = exportAndImport("kml");
    EXPECT_EQ(log.format, TrackFormat::Kml);
    expectSamePositions(log, 1e-12);
    // The KML path holds no times, so every fix counts as without time and speeds are not
    // compared.
    EXPECT_EQ(log.fixesWithoutTime, log.fixes.size());
}

}  // namespace
}  // namespace corvane
