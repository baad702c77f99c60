/*
 * Tests importing through gpsbabel: parsing the program's format listing, listing the formats of
 * the installed program, and reading track files by converting them with it. Conversions are
 * checked against the native GPX reader and a hand-written flight file. Failures must surface as
 * TrackImportError, carrying either gpsbabel's own message or the package to install. Format names
 * are limited to plain words before they reach the command line.
 */
#include <gtest/gtest.h>

#include "import/gpsbabel_formats.h"
#include "import_test_support.h"
#include "test_paths.h"
#include "tracklog/nav_line.h"

namespace corvane {
namespace {

TEST(GpsbabelFormatsTest, ListsTheFileFormatsGpsbabelReads) {
    const std::string listing =
        "internal\trw----\txcsv\t\t? Character Separated Values\txcsv\n"
        "\tfile:///usr/share/doc/gpsbabel/html/fmt_xcsv.html\n"
        "option\txcsv\tstyle\tFull path to XCSV style file\tfile\t\t\t\t\n"
        "\n"
        "serial\t--r---\tbaroiq\t\tBrauniger IQ Series Barograph Download\tbaroiq\n"
        "file\trw----\tcambridge\tdat\tCambridge/Winpilot glider software\txcsv\n"
        "file\t--r---\tigc\tigc\tFAI/IGC Flight Recorder Data Format\tigc\n"
        "file\t-w-w-w\tgoogledir\txml\tWrite only\tx\n"
        "file\t----rw\tbcr\tbcr\tMotorrad Routenplaner (Map&Guide) .bcr files\tbcr\n"
        "file\trwrwrw\tgpx\tgpx\tGPX XML\tgpx\r\n"
        "file\trw\tshort\tx\tcapabilities cut short\tx\n"
        "file\trwrwrw\tbad name\tx\tnot a name\tx\n";
    // Only file lines with a six-letter capability field, a one-word name and at least one read
    // letter are kept. The three flags are the read letters of the first, second and third pair,
    // so rw---- gives true, false, false and the write-only -w-w-w line is dropped. The carriage
    // return after the gpx line does not stop that line being read.
    EXPECT_EQ(
        parseGpsbabelFormatList(listing),
        (std::vector<GpsbabelFormat>{
            {"cambridge", "dat", "Cambridge/Winpilot glider software", true, false, false},
            {"igc", "igc", "FAI/IGC Flight Recorder Data Format", false, true, false},
            {"bcr", "bcr", "Motorrad Routenplaner (Map&Guide) .bcr files", false, false, true},
            {"gpx", "gpx", "GPX XML", true, true, true}}));
}

TEST(GpsbabelFormatsTest, ListsTheInstalledProgramsFormats) {
    const auto formats = listGpsbabelFormats();
    const auto has = [&](std::string_view name) {
        return std::any_of(formats.begin(), formats.end(),
                           [&](const GpsbabelFormat& format) { return format.name == name; });
    };
    // Needs the installed program; more than 50 formats is a floor, not an exact count.
    EXPECT_GT(formats.size(), 50u);
    EXPECT_TRUE(has("gpx"));
    EXPECT_TRUE(has("igc"));
    EXPECT_TRUE(has("unicsv"));
}

ImportOptions throughGpsbabel(const std::string& format) {
    ImportOptions options;
    options.format = TrackFormatChoice::gpsbabel(format);
    return options;
}

// gpsbabel's GPX of a file is the GPX reader's input: the same fixes as reading the file.
TEST(GpsbabelImportTest, ReadsAnyFormatThroughGpsbabel) {
    const ImportedLog direct = test::importFile("gpx10_speed.gpx");
    // The file is converted by gpsbabel to GPX and then read by the GPX reader, so its fixes must
    // match the direct read line for line.
    const ImportedLog converted = test::importFile("gpx10_speed.gpx", throughGpsbabel("gpx"));
    EXPECT_EQ(converted.format, TrackFormat::Gpsbabel);
    EXPECT_EQ(converted.gpsbabelFormat, "gpx");
    ASSERT_EQ(converted.fixes.size(), direct.fixes.size());
    for (std::size_t i = 0; i < direct.fixes.size(); ++i) {
        EXPECT_EQ(navLine(converted.fixes[i]), navLine(direct.fixes[i])) << i;
    }
    EXPECT_EQ(describeImport(converted).substr(0, 70),
              "4 track points in 2 journeys and 1 landmark read as gpsbabel's gpx");
}

TEST(GpsbabelImportTest, ReadsAFormatOnlyGpsbabelKnows) {
    test::TempDir dir;
    const auto file = dir / "flight.igc";
    test::writeFileBytes(file,
                         "AXXXABC\r\nHFDTE150308\r\n"
                         "B1234564807038N01131000EA0050000600\r\n"
                         "B1234594807100N01131100EA0051000610\r\n");
    // gpsbabel makes a track of the pressure altitudes and one of the satellite altitudes.
    const ImportedLog log = importTrackFile(file, throughGpsbabel("igc"));
    // Each of the two B records yields one fix in each altitude track: 2 × 2 = 4 fixes in two
    // journeys.
    ASSERT_EQ(log.fixes.size(), 4u);
    EXPECT_EQ(log.journeys, 2u);
    EXPECT_EQ(test::timeText(log.fixes[0]), "2008/03/15 12:34:56");
    EXPECT_EQ(test::timeText(log.fixes[3]), "2008/03/15 12:34:59");
    // 4807038N is 48 degrees and 07.038 minutes.
    EXPECT_NEAR(log.fixes[0].latitude, 48 + 7.038 / 60, 1e-6);
    // The pressure altitude 00500 fills the first track, and the satellite altitude 00600 fills
    // the second, which starts at fix 2.
    EXPECT_EQ(log.fixes[0].altitude, 500);
    EXPECT_EQ(log.fixes[2].altitude, 600);
}

TEST(GpsbabelImportTest, PassesOnWhatGpsbabelSaysWhenItFails) {
    try {
        test::importFile("unicsv_basic.csv", throughGpsbabel("garmin_fit"));
        FAIL() << "no error";
    } catch (const TrackImportError& failure) {
        const std::string text = failure.what();
        EXPECT_TRUE(text.starts_with(test::importData("unicsv_basic.csv").string() +
                                     ": gpsbabel could not read it as garmin_fit: "))
            << text;
        // The text after the path is 44 characters, so a length of more than path + 60 means at
        // least 17 characters of gpsbabel's own message follow.
        EXPECT_GT(text.size(), test::importData("unicsv_basic.csv").string().size() + 60) << text;
    }
}

TEST(GpsbabelImportTest, NamesThePackageWhenGpsbabelIsMissing) {
    ImportOptions options = throughGpsbabel("igc");
    // A program path that does not exist must produce the install hint.
    options.gpsbabelProgram = "/nonexistent/gpsbabel";
    try {
        test::importFile("gpx10_speed.gpx", options);
        FAIL() << "no error";
    } catch (const TrackImportError& failure) {
        EXPECT_EQ(failure.what(), test::importData("gpx10_speed.gpx").string() +
                                      ": gpsbabel is not installed: install the Debian package "
                                      "gpsbabel (sudo apt install gpsbabel) to read other formats");
    }
    // Listing formats with a program that cannot be found also fails with TrackImportError.
    EXPECT_THROW(listGpsbabelFormats("corvane-no-such-program"), TrackImportError);
}

// A format name is one word: options could name other files, a leading "-" another option.
TEST(GpsbabelImportTest, TakesOnlyPlainFormatNames) {
    // A comma option, a leading dash, an empty name and an embedded space are each refused.
    for (const char* format : {"csv,style=/etc/passwd", "-w", "", "gpx -o"}) {
        EXPECT_THROW(test::importFile("gpx10_speed.gpx", throughGpsbabel(format)), TrackImportError)
            << format;
    }
}

TEST(GpsbabelImportTest, NeedsAFile) {
    // Bytes with no file behind them are rejected with std::invalid_argument, not
    // TrackImportError.
    EXPECT_THROW(importTrackBytes("x", "x.igc", throughGpsbabel("igc")), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
