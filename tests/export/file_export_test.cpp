/*
 * Tests exportViewToFile, which writes a LogStore's records to a file in one of the table's
 * formats. It thins by a record interval, keeps photo fixes, and in KML also keeps the last
 * record. Helpers recover each written fix's position from its longitude in whatever format, so
 * thinning can be compared as position lists. Further tests cover exact line texts, GPX handling
 * of damaged values, nav round trips through LogStore::load, name and extension rules, the format
 * table, cursor state and failures that leave no file. Large views check that block-wise writing
 * matches a writer fed record by record.
 */
#include "export/file_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "export/thinning.h"
#include "export/xml_writer.h"
#include "export_test_fixes.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

using test::numberedFixes;
using test::readFileBytes;
using test::TempDir;

const FileFormat& format(std::string_view name) {
    // Dereferenced unchecked; only names in the format table are passed.
    return *fileFormatByName(name);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Splits on CR LF; a bare LF stays inside a line.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(text.substr(start, end - start));
    }
    // Anything after the last CR LF fails the test, so every record must end in CR LF.
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return out;
}

// The positions (from the numbered longitudes) that each format wrote.
std::vector<int> positionsIn(std::string_view formatName, const std::string& text) {
    std::vector<int> positions;
    if (formatName == "nav" || formatName == "csv") {
        for (const std::string& line : lines(text)) {
            // The time "yyyy/mm/dd hh:mm:ss," is 20 characters, so the longitude starts at 20.
            positions.push_back(test::positionOfLongitude(test::leadingNumber(line.substr(20))));
        }
    } else if (formatName == "nmea") {
        for (const std::string& line : lines(text)) {
            if (line.starts_with("$GPRMC")) {
                // 100 degrees and 0.00p degrees as minutes.
                const double minutes = test::leadingNumber(line.substr(line.find(",N,") + 6));
                positions.push_back(static_cast<int>(std::lround(minutes / 60 * 1000)));
            }
        }
    } else if (formatName == "gpx") {
        for (std::size_t at = 0; (at = text.find("lon=\"", at)) != std::string::npos;) {
            // Skips lon=" to the number.
            at += 5;
            positions.push_back(test::positionOfLongitude(test::leadingNumber(text.substr(at))));
        }
    } else {
        const std::size_t begin = text.find("<coordinates>") + 13;
        std::stringstream triples(text.substr(begin, text.find("</coordinates>") - begin));
        // KML triples are separated by CR and start with the longitude.
        for (std::string triple; std::getline(triples, triple, '\r');) {
            positions.push_back(test::positionOfLongitude(test::leadingNumber(triple)));
        }
    }
    return positions;
}

class FileExportTest : public ::testing::Test {
protected:
    std::string exportText(std::string_view formatName, int interval) {
        // The path passed has no extension; the export must add the format's own.
        const auto path = exportViewToFile(store_, format(formatName), dir_ / "out", interval);
        EXPECT_EQ(path, dir_ / ("out." + std::string(formatName)));
        return readFileBytes(path);
    }

    TempDir dir_;
    LogStore store_;
};

TEST_F(FileExportTest, ThinsByTheRecordInterval) {
    store_.assign(numberedFixes(25));
    // Position 1 and multiples of the interval are written. KML also keeps the last record, so 25
    // joins at 10 and 30. At 25 the last fix is already on the interval and is written once.
    const struct {
        std::string_view format;
        int interval;
        std::vector<int> positions;
    } cases[] = {
        {"nav", 10, {1, 10, 20}},     {"csv", 10, {1, 10, 20}},
        {"gpx", 10, {1, 10, 20}},     {"nmea", 10, {1, 10, 20}},
        {"kml", 10, {1, 10, 20, 25}}, {"csv", 12, {1, 12, 24}},
        {"kml", 25, {1, 25}},         {"nav", 30, {1}},
        {"kml", 30, {1, 25}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(positionsIn(c.format, exportText(c.format, c.interval)), c.positions)
            << c.format << " every " << c.interval;
    }
}

TEST_F(FileExportTest, IntervalsBelowOneWriteEveryFix) {
    store_.assign(numberedFixes(4));
    // An interval of 1, 0 or below writes every fix.
    for (const int interval : {1, 0, -3}) {
        EXPECT_EQ(positionsIn("csv", exportText("csv", interval)), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(FileExportTest, AlwaysWritesFixesWithAPhoto) {
    auto fixes = numberedFixes(25);
    fixes[6].fileName = "IMG_0007.JPG";
    // Names of only spaces or line breaks do not count as photos: positions 8 and 9 stay out.
    fixes[7].fileName = "   ";
    fixes[8].fileName = "\t\r\n";
    store_.assign(fixes);
    for (const std::string_view name : {"nav", "csv", "gpx", "nmea"}) {
        EXPECT_EQ(positionsIn(name, exportText(name, 10)), (std::vector<int>{1, 7, 10, 20}))
            << name;
    }
    EXPECT_EQ(positionsIn("kml", exportText("kml", 10)), (std::vector<int>{1, 7, 10, 20, 25}));
}

// A long view is written in blocks on two threads; the file must be the one that a single writer
// adding the records in turn produces. 70,001 fixes make five blocks, the last one short; at an
// interval of 40,000 the blocks in between write nothing.
TEST_F(FileExportTest, LongViewsWrittenInBlocksMatchOneWriterRecordByRecord) {
    auto fixes = numberedFixes(70'001);
    fixes[40'000].fileName = "IMG_0001.JPG";
    // A western longitude in one row checks that a hemisphere change survives block-wise writing.
    fixes[16'384].setText(Field::EW, "W");
    store_.assign(fixes);
    const struct {
        std::string_view format;
        int interval;
    } cases[] = {{"nav", 1}, {"nav", 7},      {"csv", 1},  {"gpx", 1},
                 {"gpx", 7}, {"gpx", 40'000}, {"nmea", 1}, {"kml", 1}};
    for (const auto& c : cases) {
        const FileFormat& each = format(c.format);
        std::ostringstream expected;
        const std::string documentName = (dir_ / "out").string();
        // The expected text comes from one writer fed every kept record with the same rule the
        // export uses.
        const auto writer = each.open(expected, ExportDocument{documentName, store_.viewFix(0)});
        const std::size_t count = store_.recordCount();
        for (std::size_t row = 0; row < count; ++row) {
            const TrackPoint& fix = store_.viewFix(row);
            // A writer receives last = true only when its format keeps the last record and this is
            // the final row.
            const bool last = each.keepsLastRecord && row + 1 == count;
            if (isOnInterval(row + 1, c.interval) || last || namesPhoto(fix.fileName.view())) {
                writer->add(fix, last);
            }
        }
        writer->finish();
        const std::string written = exportText(c.format, c.interval);
        // Sizes first, then a plain equality, so a mismatch does not print two large texts.
        EXPECT_EQ(written.size(), expected.str().size()) << c.format << " every " << c.interval;
        EXPECT_TRUE(written == expected.str()) << c.format << " every " << c.interval;
    }
}

TEST_F(FileExportTest, WritesASingleFixInEveryFormat) {
    store_.assign(numberedFixes(1));
    // One fix must appear once in every format, even in KML, whose first record is also its last.
    for (const FileFormat& each : fileFormats()) {
        EXPECT_EQ(positionsIn(each.name, exportText(each.name, 10)), std::vector<int>{1})
            << each.name;
    }
}

TEST_F(FileExportTest, WritesNavAndCsvLines) {
    auto fixes = numberedFixes(2);
    fixes[0].longitude = 113.954321;
    fixes[1] = fixes[0];
    fixes[1].gpsDateTime = fixes[1].gpsDateTime.plusSeconds(1);
    fixes[1].latitude = 33.86;
    fixes[1].ns = LetterText("S");
    fixes[1].longitude = 0.000001;
    fixes[1].setNull(Field::Altitude, true);
    fixes[1].setNull(Field::Speed, true);
    store_.assign(fixes);
    // 0.000001 prints as 1E-6, and null altitude and speed leave empty fields between the commas.
    EXPECT_EQ(exportText("nav", 1),
              "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,\r\n"
              "2008/03/15 12:34:57,1E-6,E,33.86,S,,,1,3,,,\r\n");
    // CSV ends after the speed, without mode, journey or the trailing fields.
    EXPECT_EQ(exportText("csv", 1),
              "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5\r\n"
              "2008/03/15 12:34:57,1E-6,E,33.86,S,,\r\n");
}

TEST_F(FileExportTest, GpxCarriesSignedPlainCoordinates) {
    auto fixes = numberedFixes(1);
    fixes[0].latitude = 33.86;
    fixes[0].ns = LetterText("S");
    fixes[0].longitude = 0.000001;
    fixes[0].ew = LetterText("W");
    store_.assign(fixes);
    const std::string gpx = exportText("gpx", 1);
    // The track name comes from the first fix's month, day, hour and minute.
    EXPECT_NE(gpx.find("<name>Track0315_1234</name>"), std::string::npos);
    EXPECT_NE(gpx.find("<trkpt lat=\"-33.86\" lon=\"-0.000001\">"), std::string::npos) << gpx;
    EXPECT_NE(gpx.find("<desc>lat.=-33.86, lon.=-0.000001, Alt.=45m. Speed=12.5m/h.</desc>"),
              std::string::npos);
}

TEST_F(FileExportTest, GpxLeavesOutPointsWithoutAPositionAndWritesOnlyValidValues) {
    for (const test::HostileFix& hostile : test::hostileFixes()) {
        store_.assign({hostile.fix});
        const std::string gpx = exportText("gpx", 1);
        const std::size_t point = gpx.find("<trkpt ");
        if (hostile.gpxCoordinates.empty()) {
            EXPECT_EQ(point, std::string::npos) << hostile.name << "\n" << gpx;
            continue;
        }
        ASSERT_NE(point, std::string::npos) << hostile.name;
        // +7 skips "<trkpt "; the ">" shows no other attribute follows the coordinates.
        EXPECT_EQ(gpx.substr(point + 7, hostile.gpxCoordinates.size() + 1),
                  hostile.gpxCoordinates + ">")
            << hostile.name;
        // A time is expected only when present and not before year 1, and an elevation only when
        // altitude is present.
        const bool validTime = hostile.fix.gpsDateTime.civil().year >= 1;
        EXPECT_EQ(gpx.find("<time>") != std::string::npos,
                  validTime && !hostile.fix.isNull(Field::GpsDateTime))
            << hostile.name;
        EXPECT_EQ(gpx.find("<ele>") != std::string::npos, !hostile.fix.isNull(Field::Altitude))
            << hostile.name;
    }
}

TEST_F(FileExportTest, NavExportReadsBackToTheSameFixes) {
    auto fixes = numberedFixes(3);
    // Commas, quotes, leading spaces and UTF-8 in texts, plus a null mode, must all read back
    // unchanged.
    fixes[0].path = "/photos/a,b \"trip\"";
    fixes[0].fileName = " IMG 1,2.JPG";
    fixes[1].reserved = "note, with comma";
    fixes[2].path = "/photos/\xC3\xA9t\xC3\xA9";
    fixes[2].setNull(Field::Mode, true);
    store_.assign(fixes);
    const auto path = exportViewToFile(store_, format("nav"), dir_ / "back", 1);
    LogStore reread;
    reread.load(path);
    ASSERT_EQ(reread.recordCount(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
        for (int k = 0; k < kFieldCount; ++k) {
            const auto field = static_cast<Field>(k);
            EXPECT_EQ(fieldText(reread.viewFix(row), field), fieldText(store_.viewFix(row), field))
                << row << " " << fieldName(field);
        }
    }
}

// Texts a photo's folder or name, or a hand-edited log, may hold.
const char* const kNastyTexts[] = {
    "new\nyear.jpg",
    "new\ryear.jpg",
    "new\r\nyear.jpg",
    "\r\n\r\n",
    "a\n\nb",
    "\n>> x",
    "say \"cheese\"",
    "\"",
    "\"\n\"",
    "a,b",
    "a,b\r\nc",
    " lead",
    "trail\t",
    " \t ",
    "Caf\xC3\xA9\n\xE2\x82\xAC",
    "IMG_0001.JPG",
};

std::string allFields(const TrackPoint& fix) {
    std::string out;
    for (int k = 0; k < kFieldCount; ++k) {
        // The unit separator appears in none of the texts, so field boundaries cannot blur in the
        // comparison.
        out += fieldText(fix, static_cast<Field>(k)) + "\x1F";
    }
    return out;
}

// A view long enough to be written in blocks side by side and read back in two halves.
TEST_F(FileExportTest, NavExportOfAnyTextReadsBackAsTheSameSingleFixes) {
    auto fixes = numberedFixes(40'000);
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        const std::string text = kNastyTexts[i % std::size(kNastyTexts)];
        fixes[i].setText(Field::EW, text);
        fixes[i].setText(Field::Path, text);
        // Every file name ends in .jpg, so each fix is written as a photo.
        fixes[i].setText(Field::FileName, text + ".jpg");
        fixes[i].setText(Field::Reserved, text);
    }
    store_.assign(fixes);
    const auto path = exportViewToFile(store_, format("nav"), dir_ / "back", 1);
    LogStore reread;
    reread.load(path);
    ASSERT_EQ(reread.recordCount(), store_.recordCount());
    std::size_t differing = 0;
    for (std::size_t row = 0; row < store_.recordCount(); ++row) {
        if (allFields(reread.viewFix(row)) != allFields(store_.viewFix(row))) {
            // Reports up to four differing rows and then stops.
            EXPECT_EQ(allFields(reread.viewFix(row)), allFields(store_.viewFix(row)))
                << "row " << row << (++differing > 3 ? " and more" : "");
            if (differing > 3) {
                break;
            }
        }
    }
}

TEST_F(FileExportTest, CsvQuotesAHemisphereThatWouldBreakItsLine) {
    auto fixes = numberedFixes(3);
    fixes[0].setText(Field::EW, ",");
    fixes[1].setText(Field::NS, "\"");
    fixes[2].setText(Field::EW, "\n");
    store_.assign(fixes);
    // A field holding a comma, quote or line break is quoted, and an inner quote is doubled, so
    // """" stands for one quote.
    EXPECT_EQ(exportText("csv", 1),
              "2008/03/15 12:34:56,100.001,\",\",22.54321,N,45,12.5\r\n"
              "2008/03/15 12:34:57,100.002,E,22.54321,\"\"\"\",45,12.5\r\n"
              "2008/03/15 12:34:58,100.003,\"\n\",22.54321,N,45,12.5\r\n");
}

TEST(FileExportNameTest, AppendsTheExtensionOnlyWhenMissing) {
    const struct {
        std::string_view name;
        std::string_view extension;
        std::string_view written;
    } cases[] = {
        {"/data/trip", ".csv", "/data/trip.csv"},
        {"/data/trip.csv", ".csv", "/data/trip.csv"},
        {"/data/TRIP.CSV", ".csv", "/data/TRIP.CSV"},
        {"/data/trip.gpx", ".csv", "/data/trip.gpx.csv"},
        {"/data/trip.", ".nmea", "/data/trip..nmea"},
        {"/data/csv", ".csv", "/data/csv.csv"},
    };
    for (const auto& c : cases) {
        // A matching extension in any case is kept; any other is appended, even after a trailing
        // dot.
        EXPECT_EQ(withExtension(c.name, c.extension), std::filesystem::path(c.written));
    }
}

TEST(FileExportNameTest, FindsFormatsByDialogIndexAndName) {
    EXPECT_EQ(fileFormatByIndex(1)->extension, ".nav");
    EXPECT_EQ(fileFormatByIndex(5)->extension, ".kml");
    // Indexes run 1 to 5; 0 and 6 find nothing, and name lookup ignores case.
    EXPECT_EQ(fileFormatByIndex(0), nullptr);
    EXPECT_EQ(fileFormatByIndex(6), nullptr);
    EXPECT_EQ(fileFormatByName("NMEA")->index, 4);
    EXPECT_EQ(fileFormatByName("kmz"), nullptr);
}

// The dialog's filter list and the batch tool's texts are made from the table: a filter's
// position must stay its format's index, or "Save file" would write another format.
TEST(FileExportNameTest, TheDialogFilterAndTheNameListFollowTheTable) {
    // Filter pairs are name|*.ext in table order, so pair k is index k.
    EXPECT_EQ(fileFormatDialogFilter(), "nav|*.nav|csv|*.csv|gpx|*.gpx|nmea|*.nmea|kml|*.kml");
    EXPECT_EQ(fileFormatNames("|"), "nav|csv|gpx|nmea|kml");
    EXPECT_EQ(fileFormatNames(", "), "nav, csv, gpx, nmea, kml");
}

TEST_F(FileExportTest, KmlNamesItsDocumentAfterTheNameAsGiven) {
    store_.assign(numberedFixes(1));
    // A path longer than the 255 characters the name may keep.
    const auto folder = dir_ / std::string(120, 'd') / std::string(120, 'e');
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "a&b").string();
    const std::string kml = readFileBytes(exportViewToFile(store_, format("kml"), name, 1));
    // The name is cut to 255 characters first and then escaped, so "&" past the cut does not
    // count.
    EXPECT_NE(kml.find("<name>" + escapeXml(name.substr(0, 255)) + "</name>"), std::string::npos);
}

TEST_F(FileExportTest, LeavesTheCursorWhereItWas) {
    store_.assign(numberedFixes(5));
    store_.moveTo(3);
    exportText("kml", 2);
    // The cursor stays as it was after a successful export, and display is resumed.
    EXPECT_EQ(store_.position(), 4u);
    EXPECT_FALSE(store_.displaySuspended());
    // A failing export must also restore the cursor and display.
    EXPECT_THROW(exportViewToFile(store_, format("gpx"), dir_ / "missing" / "out", 1),
                 std::runtime_error);
    EXPECT_EQ(store_.position(), 4u);
    EXPECT_FALSE(store_.displaySuspended());
}

TEST_F(FileExportTest, FailuresNameTheFileAndLeaveNothingBehind) {
    store_.assign(numberedFixes(3));
    const struct {
        std::filesystem::path name;
        int reason;
    } cases[] = {
        {dir_ / "missing" / "out", ENOENT},
        {dir_ / "folder", EISDIR},
    };
    // A directory named folder.nav makes exporting "folder" fail with EISDIR.
    std::filesystem::create_directory(dir_ / "folder.nav");
    for (const auto& c : cases) {
        try {
            exportViewToFile(store_, format("nav"), c.name, 1);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // The message names the full file name with extension and the system's reason text.
            EXPECT_NE(message.find(c.name.string() + ".nav"), std::string::npos) << message;
            EXPECT_NE(message.find(std::strerror(c.reason)), std::string::npos) << message;
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder.nav"));
    // Only folder.nav remains; neither failure left a partial file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FileExportTest, RefusesAnEmptyView) {
    // An empty store is refused before any file is created.
    EXPECT_THROW(exportViewToFile(store_, format("csv"), dir_ / "out", 1), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.csv"));
}

}  // namespace
}  // namespace corvane
