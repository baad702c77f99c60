/*
 * Drives a geotag run over a thousand photos while it is still going, to check what the tool
 * reports and writes when it is stopped part way. RunningCli starts the tool with standard output
 * on a pipe that the test reads one line at a time, and can send it SIGINT or SIGKILL. The
 * fixture's photos are identical copies, so a photo counts as written once its bytes differ from
 * the original. Each test waits for the first line of output before stopping the run.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"

extern char** environ;

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr int kPhotoCount = 1000;

// Zero-pads to four digits: 7 gives p0007.jpg and 999 gives p0999.jpg, so for these thousand
// photos name order and index order agree.
std::string photoName(int index) {
    std::string name = std::to_string(index);
    return "p" + std::string(4 - name.size(), '0') + name + ".jpg";
}

// The batch tool running with its output on a pipe, read a line at a time.
class RunningCli {
public:
    explicit RunningCli(std::vector<std::string> arguments) {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("no pipe");
        }
        arguments.insert(arguments.begin(), CORVANE_CLI);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Only standard output goes into the pipe; standard error stays the test's own.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        // The child holds just the write end, as its standard output.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its write end so that read returns 0 once the child has exited; while
        // any write end stays open, readLine would block forever.
        close(fds[1]);
        out_ = fds[0];
        if (spawned != 0) {
            throw std::runtime_error("cannot start the batch tool");
        }
    }
    // A child still running when the object goes away, such as after a failed assertion, is killed
    // and reaped.
    ~RunningCli() {
        close(out_);
        if (pid_ > 0) {
            kill();
        }
    }

    // The next line, without its end; false at the end of the output.
    bool readLine(std::string& line) {
        line.clear();
        char c = 0;
        // Reads one byte at a time so nothing past the current line is taken from the pipe; each
        // read blocks until the child writes or exits.
        while (read(out_, &c, 1) == 1) {
            if (c == '\n') {
                return true;
            }
            line += c;
        }
        // A last line without a newline is still returned; at the end of output with nothing read,
        // false.
        return !line.empty();
    }
    // waitpid with WNOHANG returns 0 while the child has not yet ended.
    bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
    void interrupt() const { ::kill(pid_, SIGINT); }
    void kill() {
        ::kill(pid_, SIGKILL);
        // Reaps the killed child; setting pid_ to -1 keeps the destructor from killing it again.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int exitCode() {
        int status = 0;
        // Blocks until the child ends; a child ended by a signal gives -1.
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// A thousand copies of one photo, all taken at the time of the log's only fix.
class GeotagCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeFileBytes(dir_ / "log.nav",
                             "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,,,\r\n");
        fs::create_directory(folder_);
        for (int i = 0; i < kPhotoCount; ++i) {
            test::writeFileBytes(folder_ / photoName(i), original_);
        }
    }
    std::vector<std::string> arguments() const {
        return {"geotag", (dir_ / "log.nav").string(), folder_.string()};
    }
    std::string line(int photo) const {
        return (folder_ / photoName(photo)).string() + ": mapped, fix 2008/05/12 13:45:10";
    }
    // How many photos, from the first on, carry their tags.
    int photosWritten() const {
        int written = 0;
        // Stops at the first photo still equal to the original, so a photo written out of order
        // after it is not counted.
        while (written < kPhotoCount &&
               test::readFileBytes(folder_ / photoName(written)) != original_) {
            ++written;
        }
        return written;
    }

    const test::TempDir dir_;
    const fs::path folder_ = dir_ / "photos";
    const std::string original_ = test::readFileBytes(test::dataDir() / "photos" / "exif_le.jpg");
};

TEST_F(GeotagCommandTest, CtrlCStopsAfterThePhotoInHandAndEveryPhotoHandledIsTold) {
    RunningCli cli(arguments());
    std::string first;
    ASSERT_TRUE(cli.readLine(first));
    // The first photo is told of while the run goes on.
    EXPECT_TRUE(cli.running());
    cli.interrupt();
    std::vector<std::string> lines = {first};
    for (std::string next; cli.readLine(next);) {
        lines.push_back(next);
    }
    EXPECT_EQ(cli.exitCode(), 0);

    // The last line is the cancel summary, so every line before it tells of one handled photo.
    const int handled = static_cast<int>(lines.size()) - 1;
    // If the whole folder was done before SIGINT arrived, there is no cancel to check and the test
    // stops here.
    ASSERT_LT(handled, kPhotoCount) << "the interrupt came too late to test anything";
    EXPECT_EQ(lines.back(), "cancelled after " + std::to_string(handled) + " of " +
                                std::to_string(kPhotoCount) + " photos");
    for (int i = 0; i < handled; ++i) {
        EXPECT_EQ(lines[i], line(i));
    }
    // Exactly the photos told of were changed: the photo in hand was finished, and none was
    // written after the interrupt.
    EXPECT_EQ(photosWritten(), handled);
}

TEST_F(GeotagCommandTest, ARunKilledOutrightHasToldOfEveryPhotoItWroteButTheLast) {
    RunningCli cli(arguments());
    std::string first;
    ASSERT_TRUE(cli.readLine(first));
    cli.kill();
    std::vector<std::string> lines = {first};
    for (std::string next; cli.readLine(next);) {
        lines.push_back(next);
    }
    // Output held back in a buffer would be lost with the process.
    const int told = static_cast<int>(lines.size());
    const int written = photosWritten();
    ASSERT_LT(written, kPhotoCount) << "the kill came too late to test anything";
    // SIGKILL gives the tool no chance to react, so the photo being written when it died may have
    // no line yet; told may fall one short of written but may not exceed it.
    EXPECT_GE(told, written - 1);
    EXPECT_LE(told, written);
    for (int i = 0; i < told; ++i) {
        EXPECT_EQ(lines[i], line(i));
    }
}

}  // namespace
}  // namespace corvane
