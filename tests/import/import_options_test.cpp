/*
 * These tests check what ImportOptions changes and what the import reports. They cover the hour
 * offset range, progress callbacks up to the file size, and cancelling through an atomic flag.
 * They also cover NAV logs, the errors for unrecognised and missing files, recogniseTrackFile's
 * choice of format before reading, and describeImport's summary.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "import_test_support.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

using test::importFile;

TEST(ImportOptionsTest, RefusesAnHourOffsetBeyondTwelve) {
    // Offsets of -13, 13 and 100 are each refused with std::invalid_argument. The streamed hour
    // value names the failing case.
    for (const int hours : {-13, 13, 100}) {
        ImportOptions options;
        options.hourOffset = hours;
        EXPECT_THROW(importFile("gpx10_speed.gpx", options), std::invalid_argument) << hours;
    }
    // The bound itself is accepted: -12 hours takes 08:00 on June 1 back to 20:00 on May 31.
    ImportOptions options;
    options.hourOffset = -12;
    EXPECT_EQ(test::timeText(importFile("gpx10_speed.gpx", options).fixes[0]),
              "2011/05/31 20:00:00");
}

// Every report must give the file size as its total, and done must never go down. The last report
// must reach the whole size.
TEST(ImportOptionsTest, TellsProgressUpToTheFileSize) {
    const auto file = test::importData("gpx10_speed.gpx");
    std::uint64_t lastDone = 0;
    std::uint64_t reports = 0;
    ImportOptions options;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, std::filesystem::file_size(file));
        EXPECT_GE(done, lastDone);
        lastDone = done;
        ++reports;
    };
    importTrackFile(file, options);
    EXPECT_GT(reports, 0u);
    EXPECT_EQ(lastDone, std::filesystem::file_size(file));
}

// A large file read on two threads stops as soon as the flag is set, and returns nothing.
TEST(ImportOptionsTest, StopsWhenCancelled) {
    // About 100000 track points are built in memory, so the read runs long enough to be cut off
    // part way.
    std::string gpx = "<gpx xmlns='http://www.topografix.com/GPX/1/1'><trk><trkseg>\n";
    for (int i = 0; i < 100000; ++i) {
        gpx += "<trkpt lat='1' lon='2'><time>2015-02-03T04:05:06Z</time></trkpt>\n";
    }
    gpx += "</trkseg></trk></gpx>\n";
    std::atomic<bool> cancel = false;
    ImportOptions options;
    options.cancel = &cancel;
    // Once more than a third of the bytes are reported done, the flag is set. The import must then
    // throw ImportCancelled rather than return the points read so far.
    options.progress = [&](std::uint64_t done, std::uint64_t) {
        if (done > gpx.size() / 3) {
            cancel = true;
        }
    };
    EXPECT_THROW(importTrackBytes(gpx, "big.gpx", options), ImportCancelled);
    // With the flag set before the read starts, the NMEA, unicsv and KML readers must stop as
    // well.
    for (const char* name : {"nmea_mixed.nmea", "unicsv_basic.csv", "kml_tracks.kml"}) {
        cancel = true;
        EXPECT_THROW(importFile(name, options), ImportCancelled) << name;
        cancel = false;
    }
}

TEST(ImportOptionsTest, ReadsNavLogsWithTheLogReader) {
    test::TempDir dir;
    const auto file = dir / "gps_log.nav";
    // The eighth field holds the mode: 2 on the first line, and -1 on the second, which makes it a
    // landmark. The eleventh field carries the photo file name.
    const std::string text =
        "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,2,3,,,\r\n"
        "2008/03/15 12:35:56,113.954321,E,22.54321,N,45,12.5,-1,3,,photo.jpg,\r\n";
    test::writeFileBytes(file, text);
    ImportOptions options;
    options.hourOffset = 5;  // a NAV log holds its own times
    const ImportedLog log = importTrackFile(file, options);
    EXPECT_EQ(log.format, TrackFormat::Nav);
    ASSERT_EQ(log.fixes.size(), 2u);
    // The time stays 12:34:56 even with an offset of 5 hours.
    EXPECT_EQ(test::timeText(log.fixes[0]), "2008/03/15 12:34:56");
    EXPECT_EQ(log.fixes[0].mode, 2);
    EXPECT_EQ(log.fixes[1].fileName.view(), "photo.jpg");
    EXPECT_EQ(log.trackPoints, 1u);
    EXPECT_EQ(log.landmarks, 1u);
    // A missing log is an empty one, as at start-up.
    EXPECT_TRUE(importTrackFile(dir / "missing.nav", {}).fixes.empty());
}

TEST(ImportOptionsTest, SaysWhenAFileIsNoTrack) {
    test::TempDir dir;
    const auto file = dir / "flight.igc";
    test::writeFileBytes(file, "AXXX flight recorder\n");
    // Content that no reader recognises gives a TrackImportError, whatever the .igc name. Its text
    // starts with the path and names the formats that are read.
    try {
        importTrackFile(file, {});
        FAIL() << "no error";
    } catch (const TrackImportError& failure) {
        EXPECT_EQ(failure.what(),
                  file.string() +
                      ": is no track file Corvane reads (GPX, NMEA, KML, KMZ, gpsbabel's unicsv "
                      "CSV or a NAV log); other formats open through gpsbabel");
    }
    // A missing GPX file fails as a LogReadError that carries the system's ENOENT text.
    try {
        importTrackFile(dir / "missing.gpx", {});
        FAIL() << "no error";
    } catch (const LogReadError& failure) {
        EXPECT_EQ(failure.what(), (dir / "missing.gpx").string() +
                                      ": cannot open the file: " + std::strerror(ENOENT));
    }
}

// What a caller learns before it reads: the same format the import would choose, from the first
// bytes alone.
TEST(ImportOptionsTest, TellsTheFormatAFileWouldBeReadAs) {
    test::TempDir dir;
    test::writeFileBytes(dir / "track.txt",
                         "$GPRMC,120000,A,4807.038,N,01131.000,E,0,0,150308,,*0B\n");
    test::writeFileBytes(dir / "log.gpx",
                         "2008/03/15 12:34:56,113.95,E,22.54,N,45,12.5,1,1,,,\r\n");
    // The content decides, not the name: a .txt holding an RMC sentence is NMEA, and a .gpx
    // holding a NAV line is a NAV log.
    EXPECT_EQ(recogniseTrackFile(dir / "track.txt", {}), TrackFormat::Nmea);
    EXPECT_EQ(recogniseTrackFile(dir / "log.gpx", {}), TrackFormat::Nav);
    // A missing .nav still counts as a NAV log, matching the empty log the import returns. An
    // explicit KML or gpsbabel choice is returned without reading the file.
    EXPECT_EQ(recogniseTrackFile(dir / "missing.nav", {}), TrackFormat::Nav);
    EXPECT_EQ(recogniseTrackFile(dir / "missing.gpx", {TrackFormat::Kml, {}}), TrackFormat::Kml);
    EXPECT_EQ(recogniseTrackFile(dir / "log.gpx", TrackFormatChoice::gpsbabel("igc")),
              TrackFormat::Gpsbabel);
    // With automatic choice, a missing GPX file and an unrecognised file both throw.
    EXPECT_THROW(recogniseTrackFile(dir / "missing.gpx", {}), TrackImportError);
    test::writeFileBytes(dir / "flight.igc", "AXXX flight recorder\n");
    EXPECT_THROW(recogniseTrackFile(dir / "flight.igc", {}), TrackImportError);
}

TEST(ImportOptionsTest, DescribesWhatItRead) {
    // The summary counts fixes, journeys and landmarks and names the format. A second line gives
    // the number of fixes without time.
    EXPECT_EQ(describeImport(importFile("gpx11_route_extensions.gpx")),
              "5 track points in 2 journeys and 0 landmarks read as gpx\n3 fixes have no time");
}

}  // namespace
}  // namespace corvane
