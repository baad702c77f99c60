/*
 * Checks that killing a running GPX export with SIGINT, SIGTERM or SIGKILL leaves the existing
 * target file untouched, with no other file beside it. The test writes a long log and spawns the
 * command-line tool with posix_spawn. It then polls the child's /proc descriptor table until the
 * child holds a file open in the target folder, sends the signal and reaps the child. The folder
 * is made canonical so that it compares equal to the paths the kernel reports for open
 * descriptors.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

#include "test_paths.h"

extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Enough fixes that the export is still writing when the test looks.
void writeLongLog(const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    // Writes 400000 fixes, one per second. The hour is 10 + second / 3600 % 10, so second 7200
    // reads 12:00:00, and minutes and seconds are printed digit by digit as two digits each. The
    // journey field grows by one each hour.
    for (int second = 0; second < 400000; ++second) {
        out << "2008/03/15 " << 10 + second / 3600 % 10 << ':' << second / 60 % 60 / 10
            << second / 60 % 10 << ':' << second % 60 / 10 << second % 10
            << ",113.954321,E,22.54321,N,45,12.5,1," << 1 + second / 3600 << ",,,\r\n";
    }
}

// Returns 0 when posix_spawn fails, because pid starts at 0 and the result is not checked; the
// caller's ASSERT_GT catches that case.
pid_t startExport(const fs::path& log, const fs::path& out) {
    std::vector<std::string> argv = {CORVANE_CLI, "export", "gpx", log.string(), out.string()};
    std::vector<char*> pointers;
    for (auto& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null, while stderr stays inherited from the test.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Whether the process holds a file open in folder: the export's temporary, named or not.
bool writesInto(pid_t pid, const fs::path& folder) {
    // Errors go into the error code instead of being thrown. Once the child has exited,
    // /proc/PID/fd is gone, the loop sees no entries and the function returns false.
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path open = fs::read_symlink(entry.path(), error);
        // A descriptor of an unlinked temporary still links to a name in the same folder, so both
        // named and unnamed temporaries match here.
        if (!error && open.parent_path() == folder) {
            return true;
        }
    }
    return false;
}

class InterruptedExportTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedExportTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_P(InterruptedExportTest, LeavesTheOldFileAndNoTemporary) {
    const test::TempDir logs;
    const test::TempDir dir;
    writeLongLog(logs / "long.nav");
    test::writeFileBytes(dir / "trip.gpx", "old trip");
    const fs::path folder = fs::canonical(dir.path());

    const pid_t pid = startExport(logs / "long.nav", folder / "trip.gpx");
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 200 µs, for at most 60 s.
    while (!writesInto(pid, folder) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(writesInto(pid, folder)) << "the export never started writing";
    ::kill(pid, GetParam());
    int status = 0;
    ::waitpid(pid, &status, 0);

    // The child must have died from the very signal that was sent, not exited normally after
    // catching it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A single entry named trip.gpx means no temporary survived the kill.
    EXPECT_THAT(names, ::testing::ElementsAre("trip.gpx"));
    EXPECT_EQ(test::readFileBytes(folder / "trip.gpx"), "old trip");
}

}  // namespace
}  // namespace corvane
