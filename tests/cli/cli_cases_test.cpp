// Whole-program cases of the batch tool: each runs corvane-cli with its arguments and compares the
// exit code, what it prints and what it writes with files reviewed by hand (tests/data/cli).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "logger_sim_process.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// One whole-program run: its command line, the exit code it must end with, and what it must print
// and write. Entries of kCases set the fields by position, so a case that needs a later field such
// as written, logger or photos spells out every field before it; fields left out keep the defaults
// below.
struct CliCase {
    // Becomes the test's name through the name generator of INSTANTIATE_TEST_SUITE_P, so each must
    // be unique and made only of letters, digits and underscores.
    const char* name;
    // "{data}" stands for tests/data/cli, "{dir}" for the case's scratch folder, "{port}" for the
    // simulated logger's port.
    std::vector<std::string> args;
    // The cases below use 0 for a good run, 1 for a run that failed and 2 for bad usage.
    int exitCode = 0;
    // Golden file of expected/ for standard output; none: nothing printed.
    const char* out = nullptr;
    // Text standard error must hold; none: nothing printed there.
    const char* err = nullptr;
    // Files the case writes into {dir}, each with its golden file of expected/.
    std::vector<std::pair<const char*, const char*>> written = {};
    // A simulated logger of ten fixes answers on {port}.
    bool logger = false;
    // The photos of tests/data/photos are copied into {dir}/photos first.
    bool photos = false;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a parameter in
// failure messages instead of dumping the struct's bytes.
void PrintTo(const CliCase& cliCase, std::ostream* out) {
    *out << cliCase.name;
}

// A window filter spec used as one argument; it holds no placeholder, so filling leaves it as it
// is.
const std::string kWindow = "window:2008/05/12 13:45:00..2008/05/12 14:05:00,1..40";

// Each case runs in its own scratch folder. An err text only has to appear somewhere in standard
// error once its placeholders are filled, so a short text such as "usage:" or a path is enough,
// while out and written name golden files under expected/ that are compared whole. ExportNav and
// ExportAGpxAsNav share export_nav.out, so both must print the same text.
const CliCase kCases[] = {
    // dump
    {"DumpPrintsTheViewInTimeOrder", {"dump", "{data}/trip.nav"}, 0, "dump.out"},
    {"DumpOfAMissingFileIsEmpty", {"dump", "{dir}/none.nav"}, 0},
    {"DumpWithoutAFileIsAUsageError", {"dump"}, 2, nullptr, "usage: corvane-cli dump FILE"},
    {"DumpOfAFolderFails", {"dump", "{data}"}, 1, nullptr, "{data}"},
    // logs of other devices
    {"DumpOfAGpx", {"dump", "{data}/trip.gpx"}, 0, "dump_gpx.out"},
    {"DumpOfNmeaTellsOfTheSentenceSkipped",
     {"dump", "{data}/trip.nmea"},
     0,
     "dump_nmea.out",
     "corvane-cli: {data}/trip.nmea: 1 NMEA sentence with a wrong checksum, skipped (the first "
     "at line 6)\n"},
    {"DumpOfAKml", {"dump", "{data}/trip.kml"}, 0, "dump_kml.out"},
    {"DumpOfAFileOfNoFormatItKnows",
     {"dump", "{data}/header_then_nmea.log"},
     1,
     nullptr,
     "{data}/header_then_nmea.log: is no track file Corvane reads"},
    {"DumpWithTheFormatForced",
     {"dump", "{data}/header_then_nmea.log", "--format", "nmea"},
     0,
     "dump_forced.out",
     "corvane-cli: {data}/header_then_nmea.log: 1 line that did not read as NMEA sentences"},
    {"DumpWithAnUnknownFormat",
     {"dump", "{data}/trip.gpx", "--format", "shp"},
     2,
     nullptr,
     "corvane-cli: --format: unknown format \"shp\": auto, nav, gpx, nmea, kml, kmz, unicsv or "
     "gpsbabel:FMT\nusage: corvane-cli dump FILE [--format FORMAT]\n"},
    {"DumpWithAGpsbabelFormatThatIsAnOption",
     {"dump", "{data}/trip.gpx", "--format", "gpsbabel:-x"},
     2,
     nullptr,
     "\"-x\" is no gpsbabel format name"},
    {"DumpOfACutGpx", {"dump", "{data}/cut.gpx"}, 1, nullptr, "{data}/cut.gpx"},
    {"TreeOfAKml", {"tree", "{data}/trip.kml", "--format", "kml"}, 0, "tree_kml.out"},
    {"StatsOfTheLandmarksOfAGpx",
     {"stats", "{data}/trip.gpx", "--filter", "poi", "--format", "gpx"},
     0,
     "stats_gpx_poi.out"},
    {"ExportAGpxAsNav",
     {"export", "nav", "{data}/trip.gpx", "{dir}/trip", "--format", "gpx"},
     0,
     "export_nav.out",
     nullptr,
     {{"trip.nav", "export_gpx_as.nav"}}},
    // stats and its filter forms
    {"StatsOfAllTrackFixes", {"stats", "{data}/trip.nav"}, 0, "stats_all.out"},
    {"StatsInMiles", {"stats", "{data}/trip.nav", "--unit", "1"}, 0, "stats_miles.out"},
    {"StatsInNauticalMiles", {"stats", "{data}/trip.nav", "--unit", "2"}, 0, "stats_nautical.out"},
    {"StatsOfTheLandmarks", {"stats", "{data}/trip.nav", "--filter", "poi"}, 0, "stats_poi.out"},
    {"StatsOfOneKind", {"stats", "{data}/trip.nav", "--filter", "kind:1"}, 0, "stats_kind.out"},
    {"StatsOfOneJourney",
     {"stats", "{data}/trip.nav", "--filter", "journey:2:1"},
     0,
     "stats_journey.out"},
    {"StatsOfAWindow", {"stats", "{data}/trip.nav", "--filter", kWindow}, 0, "stats_window.out"},
    {"StatsWithAnUnknownFilter",
     {"stats", "{data}/trip.nav", "--filter", "weekend"},
     2,
     nullptr,
     "weekend"},
    {"StatsWithAWindowOfNoTime",
     {"stats", "{data}/trip.nav", "--filter", "window:yesterday..today,1..2"},
     2,
     nullptr,
     "yesterday"},
    {"StatsWithAnUnknownUnit", {"stats", "{data}/trip.nav", "--unit", "3"}, 2, nullptr, "--unit"},
    {"StatsWithAFilterWithoutSpec",
     {"stats", "{data}/trip.nav", "--filter"},
     2,
     nullptr,
     "--filter"},
    // tree
    {"TreeOfTheTrip", {"tree", "{data}/trip.nav"}, 0, "tree.out"},
    {"TreeWithTwoFiles", {"tree", "{data}/trip.nav", "{data}/trip.nav"}, 2, nullptr, "usage:"},
    // export, each format, and its options
    {"ExportNav",
     {"export", "nav", "{data}/trip.nav", "{dir}/trip"},
     0,
     "export_nav.out",
     nullptr,
     {{"trip.nav", "export.nav"}}},
    {"ExportCsv",
     {"export", "csv", "{data}/trip.nav", "{dir}/trip"},
     0,
     "export_csv.out",
     nullptr,
     {{"trip.csv", "export.csv"}}},
    {"ExportGpx",
     {"export", "gpx", "{data}/trip.nav", "{dir}/trip.GPX"},
     0,
     "export_gpx.out",
     nullptr,
     {{"trip.GPX", "export.gpx"}}},
    {"ExportNmea",
     {"export", "nmea", "{data}/trip.nav", "{dir}/trip"},
     0,
     "export_nmea.out",
     nullptr,
     {{"trip.nmea", "export.nmea"}}},
    {"ExportKml",
     {"export", "kml", "{data}/trip.nav", "{dir}/trip"},
     0,
     "export_kml.out",
     nullptr,
     {{"trip.kml", "export.kml"}}},
    {"ExportEveryThirdFixOfOneJourney",
     {"export", "nav", "{data}/trip.nav", "{dir}/part", "--interval", "3", "--filter",
      "journey:2:1"},
     0,
     "export_part.out",
     nullptr,
     {{"part.nav", "export_part.nav"}}},
    {"ExportInAnUnknownFormat",
     {"export", "shp", "{data}/trip.nav", "{dir}/trip"},
     2,
     nullptr,
     "shp"},
    {"ExportOfAnEmptyView",
     {"export", "gpx", "{data}/trip.nav", "{dir}/trip", "--filter", "kind:7"},
     1,
     nullptr,
     "Nothing to export"},
    {"ExportIntoAMissingFolder",
     {"export", "gpx", "{data}/trip.nav", "{dir}/no/trip"},
     1,
     nullptr,
     "Cannot create file \"{dir}/no/trip.gpx\""},
    // kmz
    {"KmzOfTheTrip", {"kmz", "{data}/trip.nav", "{dir}/trip"}, 0, "kmz.out"},
    {"KmzWithAnIntervalThatIsNoNumber",
     {"kmz", "{data}/trip.nav", "{dir}/trip", "--interval", "many"},
     2,
     nullptr,
     "--interval"},
    // geotag
    {"GeotagAFolder",
     {"geotag", "{data}/trip.nav", "{dir}/photos", "--save-nav", "{dir}/mapped.nav"},
     0,
     "geotag.out",
     nullptr,
     {{"mapped.nav", "geotag_mapped.nav"}},
     false,
     true},
    {"GeotagAPhotoThatIsNotThere",
     {"geotag", "{data}/trip.nav", "{dir}/none.jpg"},
     2,
     "geotag_missing.out"},
    {"GeotagOnAnEmptyView",
     {"geotag", "{data}/trip.nav", "{dir}", "--filter", "kind:7"},
     1,
     nullptr,
     "no fix"},
    {"GeotagWithoutPhotos", {"geotag", "{data}/trip.nav"}, 2, nullptr, "usage:"},
    // the logger
    {"DownloadFromTheLogger",
     {"download", "--port", "{port}", "--dst", "{dir}"},
     0,
     "download.out",
     nullptr,
     {},
     true},
    {"DownloadWithAnOffsetOutOfRange",
     {"download", "--port", "{port}", "--offset", "13"},
     1,
     nullptr,
     "offset 13 is outside -12 to 12 hours",
     {},
     true},
    {"EraseTheLogger", {"erase", "--port", "{port}"}, 0, "erase.out", nullptr, {}, true},
    {"EraseOnAPortThatIsNoLogger",
     {"erase", "--port", "{dir}/ttyNone"},
     1,
     nullptr,
     "{dir}/ttyNone"},
    // the program itself
    {"UnknownCommand", {"fly"}, 2, nullptr, "unknown command 'fly'"},
};

// Replaces every occurrence of from, left to right. The search resumes after the inserted text, so
// a replacement that contains from is not replaced again: "{dir}/a,{dir}/b" with "/t" becomes
// "/t/a,{dir}/b" and then "/t/a,/t/b".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// GoogleTest builds a new fixture for each case, so every case gets a fresh scratch folder and an
// empty port_.
class CliCaseTest : public ::testing::TestWithParam<CliCase> {
protected:
    // The placeholders of arguments and expectations, filled in.
    std::string filled(std::string text) const {
        // Arguments, error texts and golden files all use these three placeholders. port_ stays
        // empty unless the case started a logger, and {port} then becomes empty text.
        text = replaced(std::move(text), "{data}", data_.string());
        text = replaced(std::move(text), "{dir}", dir_.path().string());
        return replaced(std::move(text), "{port}", port_);
    }
    // Output as a golden file holds it: the scratch folder as its placeholder.
    std::string placeheld(const std::string& text) const {
        // Turns filled back around for the two paths, scratch folder first and data folder second,
        // so a golden file written on one machine or run matches output from another.
        return replaced(replaced(text, dir_.path().string(), "{dir}"), data_.string(), "{data}");
    }

    // Checks actual against expected/golden; what names the stream or file in the failure message.
    void expectGolden(const std::string& actual, const char* golden, const char* what) const {
        const fs::path file = data_ / "expected" / golden;
        // With CORVANE_UPDATE_GOLDEN set to any value, the golden file is rewritten from actual,
        // paths turned back into placeholders, and nothing is checked, so such a run passes
        // whatever the tool did.
        if (std::getenv("CORVANE_UPDATE_GOLDEN") != nullptr) {
            test::writeFileBytes(file, placeheld(actual));
            return;
        }
        // The golden file's placeholders are filled before the byte-for-byte comparison, so a
        // golden holding {dir} matches this run's scratch folder.
        EXPECT_EQ(actual, filled(test::readFileBytes(file))) << what << " differs from " << file;
    }

    // Holds the case inputs and, under expected/, their golden files.
    const fs::path data_ = test::dataDir() / "cli";
    // The folder {dir} stands for and the only place a case writes.
    const test::TempDir dir_;
    std::string port_;
};

// Runs the one test body once for each entry of kCases, under names such as
// Commands/CliCaseTest.PrintsWritesAndExitsAsExpected/DumpOfAGpx.
INSTANTIATE_TEST_SUITE_P(Commands, CliCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CliCaseTest, PrintsWritesAndExitsAsExpected) {
    const CliCase& cliCase = GetParam();
    // Kept in an optional so the simulated logger exists only for cases that ask for it and stays
    // alive until the test body ends, after the tool has run.
    std::optional<device::sim::LoggerSimProcess> logger;
    if (cliCase.logger) {
        // Every logger case starts the simulator with these same options, so download.out and
        // erase.out describe the same device each time.
        logger.emplace(std::vector<std::string>{"--fixes", "10", "--seed", "3", "--no-pacing"});
        // Must be set before the arguments are filled below, since {port} is replaced from port_.
        port_ = logger->port();
    }
    // Only regular files whose extension is exactly ".jpg" are copied; the case then works on
    // copies, and the shared photos stay untouched.
    if (cliCase.photos) {
        fs::create_directory(dir_ / "photos");
        for (const auto& entry : fs::directory_iterator(test::dataDir() / "photos")) {
            if (entry.is_regular_file() && entry.path().extension() == ".jpg") {
                fs::copy_file(entry.path(), dir_ / "photos" / entry.path().filename());
            }
        }
    }
    std::vector<std::string> args;
    for (const std::string& arg : cliCase.args) {
        args.push_back(filled(arg));
    }

    // Blocks until the tool has ended.
    const test::CliResult result = test::runCli(args);

    // Printing standard error with a wrong status shows the tool's own reason for it.
    EXPECT_EQ(result.exitCode, cliCase.exitCode) << result.err;
    // An unset out or err means that stream must be empty, so an unexpected warning fails the
    // case.
    if (cliCase.out != nullptr) {
        expectGolden(result.out, cliCase.out, "standard output");
    } else {
        EXPECT_EQ(result.out, "");
    }
    if (cliCase.err != nullptr) {
        // DumpOfAFolderFails, for one, passes if the error names the data folder anywhere.
        EXPECT_THAT(result.err, ::testing::HasSubstr(filled(cliCase.err)));
    } else {
        EXPECT_EQ(result.err, "");
    }
    // Each written file is read back from the scratch folder and checked, or rewritten in update
    // mode, like standard output.
    for (const auto& [file, golden] : cliCase.written) {
        expectGolden(test::readFileBytes(dir_ / file), golden, file);
    }
}

}  // namespace
}  // namespace corvane
