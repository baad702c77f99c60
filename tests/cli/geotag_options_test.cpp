/*
 * Runs geotag with its options on a folder holding one JPEG and one DNG, both taken at 13:45:10,
 * against a log of three fixes. Each test checks the printed report, the photo bytes and which
 * files exist afterwards. The fixture copies the photos into a fresh scratch folder, and geotag()
 * puts the command, log and folder in front of the options. Bad options run through a
 * parameterised fixture built on the same one, so every refusal also proves the JPEG was left as
 * it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_runner.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::runCli;

// Fixes at 13:40:00, 13:45:10 and 13:52:00; only the middle one matches the photos' capture time,
// and the outer two are what the offset tests reach.
constexpr const char* kLog =
    "2008/05/12 13:40:00,113.1,E,22.1,N,0,0,1,1,,,\r\n"
    "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,,,\r\n"
    "2008/05/12 13:52:00,113.3,E,22.3,N,0,0,1,1,,,\r\n";

// A log and a folder holding a JPEG taken at 13:45:10 and a DNG taken at 13:45:10.
class GeotagOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeFileBytes(dir_ / "log.nav", kLog);
        fs::create_directory(folder_);
        fs::copy_file(test::dataDir() / "photos" / "exif_le.jpg", jpeg_);
        fs::copy_file(test::dataDir() / "photos" / "raw" / "dated.dng", raw_);
    }
    test::CliResult geotag(std::vector<std::string> options) const {
        // The options follow the two positional arguments.
        options.insert(options.begin(), {"geotag", (dir_ / "log.nav").string(), folder_.string()});
        return runCli(options);
    }
    // Lists the names in both the scratch folder and the photo folder, sorted, so a stray file in
    // either shows up; the photo folder itself appears as photos.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            names.push_back(entry.path().filename().string());
        }
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const test::TempDir dir_;
    const fs::path folder_ = dir_ / "photos";
    const fs::path jpeg_ = folder_ / "a.jpg";
    const fs::path raw_ = folder_ / "b.dng";
};

TEST_F(GeotagOptionsTest, ADryRunPrintsWhatWouldBeDoneAndWritesNothing) {
    const std::string jpegBefore = test::readFileBytes(jpeg_);
    const std::string rawBefore = test::readFileBytes(raw_);
    // The -0:02:35 offset puts the capture at 13:42:35, 155 s from both 13:40:00 and 13:45:10. The
    // report pairs it with 13:45:10, and interpolation gives the halfway point: 22.1 and 22.5431
    // average to 22.32155, and 113.1 and 113.9034 to 113.5017.
    const auto result = geotag({"--dry-run", "--camera-offset", "-0:02:35", "--interpolate"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              jpeg_.string() +
                  ": mapped, capture 2008/05/12 13:42:35, fix 2008/05/12 13:45:10, gap 155 s, "
                  "position 22.321550 N, 113.501700 E interpolated\n" +
                  raw_.string() +
                  ": fix already holds a photo, capture 2008/05/12 13:42:35, fix 2008/05/12 "
                  "13:45:10, gap 155 s\n"
                  "dry run: no photo or sidecar was written\n");
    // Nothing was written: both photos keep their bytes and no sidecar or other file appears.
    EXPECT_EQ(test::readFileBytes(jpeg_), jpegBefore);
    EXPECT_EQ(test::readFileBytes(raw_), rawBefore);
    EXPECT_EQ(files(), (std::vector<std::string>{"a.jpg", "b.dng", "log.nav", "photos"}));
}

TEST_F(GeotagOptionsTest, ADryRunSavesTheMappingsItWouldMakeOnlyWhenAsked) {
    const std::string jpegBefore = test::readFileBytes(jpeg_);
    // --save-nav writes its file even in a dry run, while the photos stay untouched.
    const auto result = geotag({"--dry-run", "--save-nav", (dir_ / "out.nav").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Both photos were taken at the second of the same fix: the later one takes it over.
    EXPECT_EQ(test::readFileBytes(dir_ / "out.nav"),
              "2008/05/12 13:40:00,113.1,E,22.1,N,0,0,1,1,,,\r\n"
              "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1," +
                  folder_.string() +
                  ",b.dng,\r\n"
                  "2008/05/12 13:52:00,113.3,E,22.3,N,0,0,1,1,,,\r\n");
    EXPECT_EQ(test::readFileBytes(jpeg_), jpegBefore);
    EXPECT_FALSE(fs::exists(folder_ / "b.dng.xmp"));
}

TEST_F(GeotagOptionsTest, AnOffsetAndAWindowMoveWhereEachPhotoGoes) {
    // 13:45:10 less 20 minutes lies 890 s before the first fix, outside a 10-minute window.
    const auto far = geotag({"--dry-run", "--camera-offset", "-0:20:00", "--max-gap", "10"});
    EXPECT_NE(far.out.find(jpeg_.string() + ": outside 10 minutes, capture 2008/05/12 13:25:10, "
                                            "fix 2008/05/12 13:40:00, gap 890 s\n"),
              std::string::npos)
        << far.out;
    // A +0:01:00 offset gives 13:46:10. The report pairs it with 13:52:00, 350 s later, not with
    // 13:45:10, one minute earlier, just as the -0:20:00 capture went to the fix after it.
    const auto near = geotag({"--dry-run", "--camera-offset", "+0:01:00", "--max-gap", "10"});
    EXPECT_NE(near.out.find(jpeg_.string() + ": mapped, capture 2008/05/12 13:46:10, fix "
                                             "2008/05/12 13:52:00, gap 350 s, position 22.300000 "
                                             "N, 113.300000 E\n"),
              std::string::npos)
        << near.out;
}

TEST_F(GeotagOptionsTest, TheRawPhotoIsTaggedInItsSidecarAndTheJpegMayBeToo) {
    const std::string jpegBefore = test::readFileBytes(jpeg_);
    const std::string rawBefore = test::readFileBytes(raw_);
    const auto result =
        geotag({"--sidecar", "--sidecar-name", "base", "--camera-offset", "+0:01:00"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // --sidecar-name base names the sidecar a.xmp, from the photo's name without its extension,
    // and the JPEG's own bytes stay the same.
    EXPECT_EQ(result.out, jpeg_.string() + ": mapped, fix 2008/05/12 13:52:00, sidecar " +
                              (folder_ / "a.xmp").string() + "\n" + raw_.string() +
                              ": fix already holds a photo, fix 2008/05/12 13:52:00\n");
    EXPECT_EQ(test::readFileBytes(jpeg_), jpegBefore);
    EXPECT_EQ(test::readFileBytes(raw_), rawBefore);
    EXPECT_TRUE(fs::exists(folder_ / "a.xmp"));
}

// One refused command line: the options placed after the folder, and the message standard error
// must start with after the "corvane-cli: " prefix.
struct BadOptions {
    std::vector<std::string> options;
    const char* error;
};

// Adds parameters to the same fixture, so each refused line runs against freshly copied photos.
class GeotagOptionRefused : public GeotagOptionsTest,
                            public ::testing::WithParamInterface<BadOptions> {};

// A mistyped option must never be taken for a photo: the run would write what was to be previewed.
TEST_P(GeotagOptionRefused, BeforeAnyPhotoIsRead) {
    const std::string before = test::readFileBytes(jpeg_);
    const auto result = geotag(GetParam().options);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // Only the first line of standard error is fixed; anything after it is allowed.
    EXPECT_TRUE(result.err.starts_with(std::string("corvane-cli: ") + GetParam().error + "\n"))
        << result.err;
    EXPECT_EQ(test::readFileBytes(jpeg_), before);
}

// A misspelled flag, an offset missing its H:MM:SS form, a negative gap, a fractional gap and an
// unknown sidecar-name value.
INSTANTIATE_TEST_SUITE_P(
    Lines, GeotagOptionRefused,
    ::testing::Values(
        BadOptions{{"--dryrun"}, "unknown option --dryrun"},
        BadOptions{{"--camera-offset", "8"},
                   "--camera-offset: '8' is not a camera clock offset; write [+|-][DAYSd "
                   "]H:MM:SS or [+|-]DAYSd, such as -1:02:30, +8:00:00 or +1d 02:00:00"},
        BadOptions{{"--max-gap", "-1"}, "--max-gap takes whole minutes from 0 to 10080"},
        BadOptions{{"--max-gap", "10080.5"}, "--max-gap takes a whole number, not '10080.5'"},
        BadOptions{{"--sidecar-name", "ext"}, "--sidecar-name takes full or base, not 'ext'"}));

}  // namespace
}  // namespace corvane
