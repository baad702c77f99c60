// Logs of other devices in the data module: a track read from GPX, NMEA or KML shows the same
// view, tree and statistics as the NAV log it came from, gets the daylight-saving offset a download
// gets, tells what it skipped, and a file that does not read leaves the open log alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "export/export_formats.h"
#include "tdm_kestor.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/nav_line.h"
#include "tracklog/value_text.h"

namespace corvane::app {
namespace {

using test::TempDir;
using test::writeFileBytes;

// One journey of a logger, with an altitude it could not read.
constexpr const char* kNav =
    "2008/05/12 13:40:00,113.9001,E,22.5001,N,12,3.5,1,1,,,\r\n"
    "2008/05/12 13:40:10,113.9011,E,22.5006,N,15,35.5,1,1,,,\r\n"
    "2008/05/12 13:40:20,113.9031,E,22.5016,N,,48.2,1,1,,,\r\n"
    "2008/05/12 13:40:30,113.9051,E,22.5026,N,21,51.4,1,1,,,\r\n"
    "2008/05/12 13:41:30,113.9052,E,22.5027,N,18,0,1,1,,,\r\n"
    "2008/05/12 13:42:00,113.9102,E,22.5052,N,25,20.1,1,1,,,\r\n";

// Each test has a temporary folder that already holds trip.nav. Modules open files by their bare
// names, which resolve through the working directory that newModule sets.
class DataModuleImportTest : public ::testing::Test {
protected:
    DataModuleImportTest() { writeFileBytes(dir_ / "trip.nav", kNav); }

    // The settings file lives in the temporary folder. The gpsbabel program can be replaced by a
    // path that does not exist, so the error for a missing program can be tested.
    std::unique_ptr<TdmKestor> newModule(const std::string& gpsbabel = "gpsbabel") const {
        TdmKestor::Environment environment;
        environment.workingDirectory = dir_.path();
        environment.settingsFile = QString::fromStdString((dir_ / "settings.json").string());
        environment.gpsbabelProgram = gpsbabel;
        return std::make_unique<TdmKestor>(environment);
    }

    // Writes trip.nav's fixes in format through "Save file" and returns the file written.
    std::string exported(std::string_view format) const {
        // The filter runs after the load, so the export writes the fixes of the view. The tests
        // use the path that ExportToFile returns rather than the name passed to it.
        auto module = newModule();
        module->LoadNav("trip.nav");
        module->LogFiltering();
        return module
            ->ExportToFile(fileFormatByName(format)->index,
                           QString::fromStdString((dir_ / "exported").string()))
            .string();
    }

    // What the user sees of a loaded log: the tree with its selection, the panel, the range and
    // each fix of the view.
    static std::string shown(const TdmKestor& module) {
        // Two modules that give equal text show the same tree, panel, time range and fixes.
        std::ostringstream out;
        for (const TdmKestor::NodeId root : module.FTree.roots()) {
            printNode(module, root, 0, out);
        }
        for (const PanelLine& line : module.ShowParameters()) {
            out << line.caption << ' ' << line.value << '\n';
        }
        out << formatLogDateTime(module.FRangeStart) << " - " << formatLogDateTime(module.FRangeEnd)
            << '\n';
        for (std::size_t row = 0; row < module.CDSKestor.recordCount(); ++row) {
            const TrackPoint& fix = module.CDSKestor.viewFix(row);
            // snprintf cuts a line that would be longer than the buffer, which keeps the
            // comparison from overrunning it.
            char line[160];
            std::snprintf(line, sizeof line, "%s %.6f %.6f %s %.3f %d/%d\n",
                          formatLogDateTime(fix.gpsDateTime).c_str(), fix.signedLatitude(),
                          fix.signedLongitude(),
                          fix.isNull(Field::Altitude) ? "-" : std::to_string(fix.altitude).c_str(),
                          fix.speed, fix.mode, fix.journeyIndex);
            out << line;
        }
        return out.str();
    }

    static void printNode(const TdmKestor& module, TdmKestor::NodeId node, int level,
                          std::ostream& out) {
        // Two spaces per tree level; the selected node is marked with a star.
        out << std::string(static_cast<std::size_t>(level) * 2, ' ')
            << (module.FSelectedNode == node ? "*" : "") << module.FTree.node(node).text << '\n';
        for (const TdmKestor::NodeId child : module.FTree.node(node).children) {
            printNode(module, child, level + 1, out);
        }
    }

    // The reference view: trip.nav opened directly, with no import.
    std::string shownOfNav() const {
        auto module = newModule();
        module->OpenLogFile("trip.nav");
        return shown(*module);
    }

    TempDir dir_;
};

class ExportedFormatTest : public DataModuleImportTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(ExportedFormatTest, OpensAsTheNavLogItCameFrom) {
    // GPX and NMEA exports carry speeds, so the whole view must match, panel included.
    const std::string file = exported(GetParam());
    auto module = newModule();
    module->OpenLogFile(QString::fromStdString(file));
    ASSERT_TRUE(module->FLogImport);
    EXPECT_EQ(trackFormatName(module->FLogImport->format), GetParam());
    // The count includes the fix without an altitude.
    EXPECT_EQ(module->FLogImport->trackPoints, 6u);
    EXPECT_TRUE(module->FLogImport->problems.empty());
    EXPECT_EQ(shown(*module), shownOfNav());
}

INSTANTIATE_TEST_SUITE_P(OwnExports, ExportedFormatTest, ::testing::Values("gpx", "nmea"));

// A KML track holds times and positions but no speeds: the import works them out from the way
// between fixes, so the panel's speeds and moving time are its own.
TEST_F(DataModuleImportTest, KmlTrackOpensWithThePathAndTimesOfItsNavLog) {
    // Builds a gx:Track from trip.nav. For example, "2008/05/12 13:40:00" becomes "2008-05-12
    // 13:40:00", index 10 is the space and turns into 'T', and "Z" is appended. Coordinates are
    // longitude first, and the third fix gets no altitude.
    std::string whens;
    std::string coords;
    for (const TrackPoint& fix : readLogFile(dir_ / "trip.nav")) {
        std::string time = formatLogDateTime(fix.gpsDateTime);
        std::replace(time.begin(), time.end(), '/', '-');
        time[10] = 'T';
        whens += "<when>" + time + "Z</when>\n";
        coords += "<gx:coord>" + formatFloat(fix.longitude) + " " + formatFloat(fix.latitude) +
                  (fix.isNull(Field::Altitude) ? "" : " " + std::to_string(fix.altitude)) +
                  "</gx:coord>\n";
    }
    writeFileBytes(dir_ / "trip.kml",
                   "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
                   "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark>"
                   "<gx:Track>\n" +
                       whens + coords + "</gx:Track></Placemark></Document></kml>\n");
    auto module = newModule();
    module->OpenLogFile("trip.kml");
    auto nav = newModule();
    nav->OpenLogFile("trip.nav");

    EXPECT_EQ(module->FTree.size(), nav->FTree.size());
    EXPECT_EQ(module->FTree.node(*module->FSelectedNode).text,
              nav->FTree.node(*nav->FSelectedNode).text);
    const auto panel = module->ShowParameters();
    const auto navPanel = nav->ShowParameters();
    for (const std::size_t line : {0, 1, 3, 4}) {  // distance, heights, total time
        EXPECT_EQ(panel[line].value, navPanel[line].value) << panel[line].caption;
    }
    ASSERT_EQ(module->CDSKestor.recordCount(), nav->CDSKestor.recordCount());
    for (std::size_t row = 0; row < nav->CDSKestor.recordCount(); ++row) {
        const TrackPoint& fix = module->CDSKestor.viewFix(row);
        const TrackPoint& original = nav->CDSKestor.viewFix(row);
        EXPECT_EQ(fix.gpsDateTime, original.gpsDateTime) << row;
        EXPECT_NEAR(fix.signedLatitude(), original.signedLatitude(), 1e-9) << row;
        EXPECT_NEAR(fix.signedLongitude(), original.signedLongitude(), 1e-9) << row;
        EXPECT_EQ(fix.isNull(Field::Altitude), original.isNull(Field::Altitude)) << row;
        // Compared even for the fix without an altitude, so the value the import stores there must
        // equal the NAV reader's.
        EXPECT_EQ(fix.altitude, original.altitude) << row;
    }
}

// Times of other formats are UTC: they get the offset a download adds, so that photos taken on
// the same clock match them; a NAV log keeps the times it holds.
TEST_F(DataModuleImportTest, ImportsGetTheDaylightSavingOffsetOfTheSettings) {
    // A landmark and a two-point track, all in UTC.
    writeFileBytes(dir_ / "walk.gpx",
                   "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                   "<wpt lat=\"22.5\" lon=\"113.9\"><time>2008-05-12T23:30:00Z</time></wpt>"
                   "<trk><trkseg>"
                   "<trkpt lat=\"22.5\" lon=\"113.9\"><time>2008-05-12T22:00:00Z</time></trkpt>"
                   "<trkpt lat=\"22.6\" lon=\"113.9\"><time>2008-05-12T23:00:00Z</time></trkpt>"
                   "</trkseg></trk></gpx>");
    auto module = newModule();
    // Two hours: 22:00Z shows as 00:00 the next day, 23:00Z as 01:00, and the landmark's 23:30Z as
    // 01:30.
    module->DayLightSavingTime = 2;
    module->OpenLogFile("walk.gpx");
    EXPECT_EQ(formatLogDateTime(module->FRangeStart), "2008/05/13 00:00:00");
    EXPECT_EQ(formatLogDateTime(module->FRangeEnd), "2008/05/13 01:00:00");
    // Switches the view to the landmarks, so the one waypoint is the only record.
    module->ShowLandmarks();
    ASSERT_EQ(module->CDSKestor.recordCount(), 1u);
    EXPECT_EQ(formatLogDateTime(module->CDSKestor.viewFix(0).gpsDateTime), "2008/05/13 01:30:00");

    // Reopening a NAV log clears the import record, and its times are not shifted.
    module->OpenLogFile("trip.nav");
    EXPECT_FALSE(module->FLogImport);
    EXPECT_EQ(formatLogDateTime(module->FRangeStart), "2008/05/12 13:40:00");
}

// An import on the worker tells how far it has read, and stops when told to.
TEST_F(DataModuleImportTest, AnImportTellsItsProgressAndStopsWhenTold) {
    const std::string gpx = exported("gpx");
    const std::size_t size = std::filesystem::file_size(gpx);
    auto module = newModule();
    module->OpenLogFile("trip.nav");
    std::size_t lastDone = 0;
    std::size_t lastTotal = 0;
    // The callback gets the bytes done and the total. Only calls whose total is the file size are
    // recorded, so the last such call must report the whole file. Returning true lets the import
    // go on.
    ASSERT_TRUE(module->prepareLog(QString::fromStdString(gpx), {},
                                   [&](std::size_t done, std::size_t total) {
                                       if (total == size) {
                                           lastDone = done;
                                           lastTotal = total;
                                       }
                                       return true;
                                   }));
    EXPECT_EQ(lastTotal, size);
    EXPECT_EQ(lastDone, size);

    int calls = 0;
    // Returning false on the second call stops the import, and prepareLog returns false.
    // Afterwards there is no import record, and the six fixes of the open NAV log remain.
    EXPECT_FALSE(module->prepareLog(QString::fromStdString(gpx), {},
                                    [&](std::size_t, std::size_t) { return ++calls == 1; }));
    EXPECT_GT(calls, 1);
    EXPECT_FALSE(module->FLogImport);
    EXPECT_EQ(module->CDSKestor.allFixes().size(), 6u);
}

// "Save file" as NAV keeps an imported track: the file reads back as the fixes of the view.
TEST_F(DataModuleImportTest, SavedAsNavTheImportedTrackReadsBackWhole) {
    const std::string gpx = exported("gpx");
    auto module = newModule();
    // The exported GPX holds 13:40Z, and an offset of -5 gives the 08:40:00 checked below.
    module->DayLightSavingTime = -5;
    module->LoadNav(QString::fromStdString(gpx));
    module->LogFiltering();
    const auto saved = module->ExportToFile(fileFormatByName("nav")->index,
                                            QString::fromStdString((dir_ / "saved").string()));
    const std::vector<TrackPoint> read = readLogFile(saved);
    ASSERT_EQ(read.size(), module->CDSKestor.recordCount());
    for (std::size_t row = 0; row < read.size(); ++row) {
        std::string written;
        std::string shownLine;
        // Each fix read back is formatted as a NAV line and compared with the line of the fix
        // shown in the view.
        appendNavLine(written, read[row]);
        appendNavLine(shownLine, module->CDSKestor.viewFix(row));
        EXPECT_EQ(written, shownLine) << row;
    }
    EXPECT_EQ(formatLogDateTime(read[0].gpsDateTime), "2008/05/12 08:40:00");
}

// Skipped sentences do not stop a load: the module keeps what it read and what it skipped.
TEST_F(DataModuleImportTest, SkippedSentencesAreKeptForTheUser) {
    writeFileBytes(dir_ / "drive.txt",
                   "garbage before the first sentence\r\n"
                   "$GPRMC,134000,A,2230.0060,N,11354.0060,E,1.9,0,120508,,*00\r\n"
                   "$GPRMC,134010,A,2230.0360,N,11354.0660,E,19.2,0,120508,,,A*59\r\n"
                   "$GPRMC,134020,A,2230.0960,N,11354.1860,E,26.0,0,120508,,,A*51\r\n");
    auto module = newModule();
    // Its first line shows no format, nor does its name: the user says which it is.
    EXPECT_THROW(module->LoadNav("drive.txt"), TrackImportError);
    // The same file, read with the format given.
    module->LoadNav("drive.txt", {TrackFormat::Nmea, {}});
    // The first sentence has a wrong checksum, so only the next two give fixes.
    EXPECT_EQ(module->CDSKestor.allFixes().size(), 2u);
    ASSERT_TRUE(module->FLogImport);
    EXPECT_EQ(describeImport(*module->FLogImport),
              "2 track points in 1 journey and 0 landmarks read as nmea\n"
              "1 line that did not read as NMEA sentences, skipped (the first at line 1)\n"
              "1 NMEA sentence with a wrong checksum, skipped (the first at line 2)");
}

// A file that must fail to load, and a part the error message must contain.
struct MalformedFile {
    const char* name;
    const char* content;
    const char* error;
};

class MalformedFileTest : public DataModuleImportTest,
                          public ::testing::WithParamInterface<MalformedFile> {};

// A file that does not read changes nothing: the log, its view, tree and cursor, and what its own
// import found, stay as they were.
TEST_P(MalformedFileTest, LeavesTheOpenLogAsItWas) {
    const MalformedFile& file = GetParam();
    writeFileBytes(dir_ / file.name, file.content);
    // The last sentence's checksum fails, which gives the open log's import the one problem
    // checked below.
    writeFileBytes(dir_ / "open.txt",
                   "$GPRMC,134000,A,2230.0060,N,11354.0060,E,1.9,0,120508,,*02\r\n"
                   "$GPRMC,134010,A,2230.0360,N,11354.0660,E,19.2,0,120508,,*34\r\n"
                   "$GPRMC,134020,A,2230.0960,N,11354.1860,E,26.0,0,120508,,*3C\r\n"
                   "$GPRMC,134030,A,2230.0960,N,11354.1860,E,26.0,0,120508,,*00\r\n");
    auto module = newModule();
    module->OpenLogFile("open.txt");
    // A cursor off its first row, so a reset by the failed load would show.
    module->CDSKestor.moveTo(1);
    const std::string before = shown(*module);
    ASSERT_TRUE(module->FLogImport);
    try {
        module->OpenLogFile(file.name);
        FAIL() << "no error";
    } catch (const LogReadError& error) {
        // The message must contain both the expected part and the file name.
        EXPECT_NE(std::string(error.what()).find(file.error), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(file.name), std::string::npos) << error.what();
    }
    EXPECT_EQ(module->CDSKestor.cursorRow(), 1u);
    ASSERT_TRUE(module->FLogImport);
    EXPECT_EQ(module->FLogImport->format, TrackFormat::Nmea);
    EXPECT_EQ(module->FLogImport->problems.size(), 1u);
    EXPECT_EQ(shown(*module), before);
}

// A GPX cut off inside its track, a KML coordinate that is not a number, and a file of no track
// format.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFileTest,
    ::testing::Values(
        MalformedFile{"cut.gpx",
                      "<gpx version=\"1.1\"><trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trkpt>",
                      "line 1"},
        MalformedFile{"bad.kml",
                      "<kml><Placemark><LineString><coordinates>1,2 east,3</coordinates>"
                      "</LineString></Placemark></kml>",
                      "east"},
        MalformedFile{"flight.igc", "AXXX flight recorder\n", "is no track file"}),
    [](const auto& info) {
        // The test name is the file name without its first dot, e.g. "cut.gpx" becomes "cutgpx";
        // every name here has a dot.
        std::string name = info.param.name;
        name.erase(name.find('.'), 1);
        return name;
    });

TEST_F(DataModuleImportTest, FormatsOfGpsbabelReadThroughIt) {
    // Skipped where no gpsbabel runs from the shell.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gpsbabel is not installed";
    }
    const std::string gpx = exported("gpx");
    auto module = newModule();
    // The GPX is read through gpsbabel rather than the built-in reader, and it must still show
    // what trip.nav shows.
    module->OpenLogFile(QString::fromStdString(gpx), TrackFormatChoice::gpsbabel("gpx"));
    ASSERT_TRUE(module->FLogImport);
    EXPECT_EQ(module->FLogImport->format, TrackFormat::Gpsbabel);
    EXPECT_EQ(module->FLogImport->gpsbabelFormat, "gpx");
    EXPECT_EQ(shown(*module), shownOfNav());
}

TEST_F(DataModuleImportTest, WithoutGpsbabelItsFormatsNameThePackage) {
    // A program path that does not exist, so any gpsbabel format fails.
    auto module = newModule((dir_ / "no-such-gpsbabel").string());
    module->OpenLogFile("trip.nav");
    try {
        module->OpenLogFile("trip.nav", TrackFormatChoice::gpsbabel("igc"));
        FAIL() << "no error";
    } catch (const TrackImportError& error) {
        EXPECT_NE(std::string(error.what()).find("install the Debian package gpsbabel"),
                  std::string::npos)
            << error.what();
    }
    // The failure leaves the log opened before it in place.
    EXPECT_EQ(module->CDSKestor.allFixes().size(), 6u);
}

}  // namespace
}  // namespace corvane::app
