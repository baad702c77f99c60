/*
 * Drives the C-style download API against a simulated logger process on a pseudo serial port.
 * Download writes gps_log.nav into the current directory, while DownloadTo takes a destination
 * folder. Each returns a count or KAV_FAILED / KAV_CANCELLED and leaves a reason for KavLastError.
 * The tests check that failures and cancellation keep the previous log, that the reason is per
 * thread, and that progress callbacks and KavCancel work across threads.
 */
#include "device/kavlink.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/fix_conversion.h"
#include "device/port_list.h"
#include "logger_memory.h"
#include "logger_sim_process.h"
#include "test_paths.h"

namespace {

using corvane::device::sim::LoggerSimProcess;
using corvane::test::TempDir;

constexpr const char* kPreviousLog = "2001/01/01 00:00:00,1,E,1,N,1,1,1,1,,,\r\n";

// Runs a test in a fresh working directory, as the application's Download writes there.
class WorkingDirectory {
public:
    // Declared after the TempDir, so its destructor restores the old directory before the folder
    // is removed.
    explicit WorkingDirectory(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(KavlinkTest, DownloadWritesTheWorkingDirectorysLogAndCountsFixesPlusTwo) {
    const TempDir folder;
    const WorkingDirectory here(folder.path());
    LoggerSimProcess logger({"--fixes", "700", "--no-pacing"});
    // The arguments after the port are the daylight-saving offset and the unit index; 700 fixes
    // give 702.
    EXPECT_EQ(Download(logger.port().c_str(), 0, 0), 702);
    EXPECT_STREQ(KavLastError(), "");
    // The simulator's default memory must match generateMemory with the same count, written as UTC
    // metric text.
    EXPECT_EQ(corvane::test::readFileBytes(folder / "gps_log.nav"),
              toLogText(corvane::device::sim::generateMemory({.fixCount = 700}), {}));
    // Purge reports success as 1; the emptied logger then makes Download fail without replacing
    // the log.
    EXPECT_EQ(Purge(logger.port().c_str()), 1);
    EXPECT_EQ(Download(logger.port().c_str(), 0, 0), KAV_FAILED);
    EXPECT_STREQ(KavLastError(), ("the logger on " + logger.port() +
                                  " holds no fixes; the log on the computer was kept")
                                     .c_str());
}

TEST(KavlinkTest, BadArgumentsFailWithAReasonAndTouchNothing) {
    const TempDir folder;
    corvane::test::writeFileBytes(folder / "gps_log.nav", kPreviousLog);
    LoggerSimProcess logger({"--fixes", "50", "--no-pacing"});
    const std::string dst = folder.path().string();
    EXPECT_EQ(DownloadTo(logger.port().c_str(), 0, 2, dst.c_str()), KAV_FAILED);
    EXPECT_STREQ(KavLastError(), "unknown unit 2: 0 is metric, 1 imperial");
    EXPECT_EQ(DownloadTo(logger.port().c_str(), 13, 0, dst.c_str()), KAV_FAILED);
    EXPECT_STREQ(KavLastError(), "daylight-saving offset 13 is outside -12 to 12 hours");
    // A bare port name is looked up under /dev, as the message shows.
    EXPECT_EQ(DownloadTo("ttyNOSUCHPORT", 0, 0, dst.c_str()), KAV_FAILED);
    EXPECT_STREQ(KavLastError(), "no serial port /dev/ttyNOSUCHPORT");
    // Purge reports failure as 0, not KAV_FAILED.
    EXPECT_EQ(Purge("ttyNOSUCHPORT"), 0);
    EXPECT_EQ(corvane::test::readFileBytes(folder / "gps_log.nav"), kPreviousLog);
    // A failure on another thread leaves this thread's reason alone.
    std::thread([] { EXPECT_EQ(Download("ttyNOSUCHPORT", 0, 9), KAV_FAILED); }).join();
    EXPECT_STREQ(KavLastError(), "no serial port /dev/ttyNOSUCHPORT");
}

struct CancelOnProgress {
    // Latest received count from the progress callback; -1 means no report has arrived yet.
    std::atomic<long long> received{-1};
};

TEST(KavlinkTest, CancelFromAnotherThreadStopsTheDownloadAndKeepsTheLog) {
    const TempDir folder;
    corvane::test::writeFileBytes(folder / "gps_log.nav", kPreviousLog);
    // Paced at 9600 baud the whole memory would take about a minute.
    LoggerSimProcess logger({"--fixes", "3000", "--baud", "9600", "--chunk-fixes", "20"});
    CancelOnProgress watch;
    KavSetProgressCallback(
        [](void* context, long long received, long long) {
            static_cast<CancelOnProgress*>(context)->received.store(received);
        },
        &watch);
    int result = -1;
    const std::string dst = folder.path().string();
    std::thread worker([&] { result = DownloadTo(logger.port().c_str(), 0, 0, dst.c_str()); });
    // Waits until at least one 20-fix chunk has arrived, so the cancel lands mid-download.
    while (watch.received.load() < 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    KavCancel();
    worker.join();
    // Clears the callback so no later download calls into watch, which ends with this test.
    KavSetProgressCallback(nullptr, nullptr);
    EXPECT_EQ(result, KAV_CANCELLED);
    // Fewer than all 3000 fixes shows the download stopped early.
    EXPECT_LT(watch.received.load(), 3000);
    EXPECT_EQ(corvane::test::readFileBytes(folder / "gps_log.nav"), kPreviousLog);
}

TEST(KavlinkTest, ListsTheSystemsPortsOnePerLine) {
    std::string expected;
    for (const std::string& name : corvane::device::listSerialPorts()) {
        expected += (expected.empty() ? "" : "\n") + name;
    }
    // The names are joined with "\n" and no trailing newline.
    EXPECT_EQ(KavListPorts(), expected);
}

}  // namespace
