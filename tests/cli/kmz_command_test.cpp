/*
 * Tests the kmz command in two ways: a normal run that packs a JPEG named in a log and reports
 * each left-out photo on stderr, and a parameterized run killed mid-write with SIGINT, SIGTERM or
 * SIGKILL. logLine builds NAV log lines that each carry a photo folder and file name. For the
 * interrupt case the tool is spawned with TMPDIR set to a private folder. The test polls /proc
 * until the child has written bytes into a file open in the target folder, then signals it.
 * Afterwards the target folder must hold only the old archive and the temporary folder must be
 * empty.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_paths.h"

extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Wraps the payload in fixed leading and trailing bytes, so that each image is unique and a test
// can find its exact bytes inside the archive.
std::string jpeg(std::string_view payload) {
    using namespace std::string_literals;
    return "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s +
           std::string(payload) + "\xFF\xD9"s;
}

// A log line of the NAV form, second seconds after noon, with a photo's folder and name.
std::string logLine(int second, const std::string& folder, const std::string& name) {
    char time[32];
    // Only minutes and seconds vary: second 61 gives 12:01:01, and from second 3600 on the minute
    // wraps back to 00.
    std::snprintf(time, sizeof time, "2008/03/15 12:%02d:%02d", second / 60 % 60, second % 60);
    return std::string(time) + ",113.954321,E,22.54321,N,45,12.5,1,1," + folder + "," + name +
           ",\r\n";
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(KmzCommandTest, WritesTheArchiveAndNamesEveryLeftOutPhotoOnStderr) {
    const test::TempDir dir;
    const fs::path photos = fs::canonical(dir.path());
    test::writeFileBytes(photos / "good.jpg", jpeg("good"));
    // Three fixes: a real photo, a name that climbs out of the photo folder through "..", and an
    // absolute folder naming a file that is not an image.
    test::writeFileBytes(dir / "log.nav", logLine(0, photos.string(), "good.jpg") +
                                              logLine(1, photos.string(), "../../../etc/passwd") +
                                              logLine(2, "/etc", "passwd"));

    // The output is given without an extension; the tool reports trip.kmz on stdout.
    const auto result = test::runCli({"kmz", (dir / "log.nav").string(), (dir / "trip").string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, (dir / "trip.kmz").string() + "\n");
    // Left-out photos are reported in log order, each with its full path, the fix time and its own
    // reason, while the run still exits with 0.
    EXPECT_EQ(result.err, "corvane-cli: photo left out: \"" + photos.string() +
                              "/../../../etc/passwd\" (fix 2008/03/15 12:00:01): its file name "
                              "is not a plain file name\n"
                              "corvane-cli: photo left out: \"/etc/passwd\" (fix 2008/03/15 "
                              "12:00:02): it is not a JPEG image\n");
    const std::string archive = test::readFileBytes(dir / "trip.kmz");
    // The good image appears byte for byte inside the archive.
    EXPECT_NE(archive.find(jpeg("good")), std::string::npos);
    EXPECT_EQ(archive.find("root:"), std::string::npos);
}

// Large photos (sparse, so the test writes little of its own), so that the archive is still
// being written when the test looks.
void writeLogWithLargePhotos(const fs::path& log, const fs::path& photos) {
    constexpr int kPhotos = 16;
    // 8 << 20 is 8 MiB. resize_file extends each small JPEG with unwritten space, so 16 photos
    // give 128 MiB of input while the test writes only a few bytes.
    constexpr off_t kPhotoSize = 8 << 20;
    std::ofstream out(log, std::ios::binary);
    for (int i = 0; i < kPhotos; ++i) {
        const std::string name = "IMG_" + std::to_string(i) + ".jpg";
        test::writeFileBytes(photos / name, jpeg(std::to_string(i)));
        fs::resize_file(photos / name, kPhotoSize);
        out << logLine(i, photos.string(), name);
    }
}

pid_t startKmz(const fs::path& log, const fs::path& archive, const fs::path& temporaryFolder) {
    std::vector<std::string> argv = {CORVANE_CLI, "kmz", log.string(), archive.string()};
    // TMPDIR comes first and any inherited TMPDIR is dropped, so the child's only TMPDIR is the
    // test's private folder.
    std::vector<std::string> environment = {"TMPDIR=" + temporaryFolder.string()};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).substr(0, 7) != "TMPDIR=") {
            environment.emplace_back(*variable);
        }
    }
    // The pointer vectors point into argv and environment, which outlive the call. The vectors the
    // lambda returns live until the end of the posix_spawn full expression.
    const auto pointersTo = [](std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (auto& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The child gets the built environment instead of environ; stdout goes to /dev/null. A failed
    // spawn leaves pid at 0.
    posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointersTo(argv).data(),
                pointersTo(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// How much the process has written into files it holds open in folder (the archive's temporary,
// named or not).
off_t bytesWrittenInto(pid_t pid, const fs::path& folder) {
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    off_t written = 0;
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        // Zeroed before each stat, so entries that fail to stat add nothing.
        struct stat status {};
        const fs::path open = fs::read_symlink(entry.path(), error);
        // stat on the /proc descriptor link follows it to the open file itself. st_size is
        // therefore the current size even after the file has been unlinked, and the sizes of all
        // descriptors into the folder are summed.
        if (!error && open.parent_path() == folder && ::stat(entry.path().c_str(), &status) == 0) {
            written += status.st_size;
        }
    }
    return written;
}

class InterruptedKmzTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedKmzTest, ::testing::Values(SIGINT, SIGTERM, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_P(InterruptedKmzTest, LeavesTheOldArchiveAndNothingElseAnywhere) {
    const test::TempDir photos;
    const test::TempDir target;
    const test::TempDir temporaryFolder;
    writeLogWithLargePhotos(photos / "log.nav", fs::canonical(photos.path()));
    const fs::path folder = fs::canonical(target.path());
    test::writeFileBytes(folder / "trip.kmz", "old archive");

    const pid_t pid = startKmz(photos / "log.nav", folder / "trip.kmz", temporaryFolder.path());
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits for written bytes, not merely an open file, so that the signal arrives while the
    // archive is being filled.
    while (bytesWrittenInto(pid, folder) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GT(bytesWrittenInto(pid, folder), 0) << "the archive was never being written";
    ::kill(pid, GetParam());
    int status = 0;
    ::waitpid(pid, &status, 0);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
    EXPECT_THAT(namesIn(folder), ElementsAre("trip.kmz"));
    EXPECT_EQ(test::readFileBytes(folder / "trip.kmz"), "old archive");
    // The private TMPDIR must be empty as well: no scratch file was left there either.
    EXPECT_THAT(namesIn(temporaryFolder.path()), ElementsAre());
}

}  // namespace
}  // namespace corvane
