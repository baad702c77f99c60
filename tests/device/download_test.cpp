/*
 * Tests the device download and erase operations against a simulated logger running as a separate
 * process, and against a pseudo-terminal no one answers on. The DownloadTest fixture seeds the
 * target folder with an earlier log and records every progress callback. failedDownload checks
 * that a failed download leaves that log byte-identical and alone in its folder. The cases cover
 * unit and time conversion, erase, single faults that retries recover from, persistent faults,
 * ports that send data without answering, cancellation, the answer-deadline formula and
 * findLogger's search across ports.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>

#include "device/device_error.h"
#include "device/logger_operations.h"
#include "logger_memory.h"
#include "logger_sim_process.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"

namespace corvane::device {
namespace {

using sim::LoggerSimProcess;
using std::chrono::milliseconds;

// A single fix line in the NAV form. Its exact bytes are compared after every failing download.
constexpr const char* kPreviousLog = "2001/01/01 00:00:00,1,E,1,N,1,1,1,1,,,\r\n";

// A folder holding the log of an earlier download, which a failed download must leave alone.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override { test::writeFileBytes(logFile(), kPreviousLog); }

    std::filesystem::path logFile() const { return folder_ / kDownloadFileName; }

    // Progress pairs of received and held fixes are appended in call order, so tests can check the
    // first, the last and each step.
    std::size_t download(const std::string& port, LogLineForm form = {}, LinkOptions options = {}) {
        DownloadRequest request;
        request.port = port;
        request.form = form;
        request.folder = folder_.path();
        request.options = options;
        request.progress = [this](std::uint64_t received, std::uint64_t held) {
            progress_.emplace_back(received, held);
        };
        return downloadLog(request);
    }

    // The error a download fails with; the log must stay byte-identical and alone in its folder.
    std::string failedDownload(const std::string& port, LinkOptions options) {
        std::string message = "succeeded";
        try {
            download(port, {}, options);
        } catch (const DeviceError& error) {
            message = error.what();
        }
        // Also runs when the download succeeds. The returned text is then "succeeded", which no
        // expected error message matches.
        EXPECT_EQ(test::readFileBytes(logFile()), kPreviousLog) << message;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << message;
        return message;
    }

    test::TempDir folder_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress_;
};

// silence goes into the timeout field; an absent deadline leaves the deadline unset.
LinkOptions waits(milliseconds silence, std::optional<milliseconds> deadline = std::nullopt) {
    LinkOptions options;
    options.timeout = silence;
    options.deadline = deadline;
    return options;
}

TEST_F(DownloadTest, AMetricUtcDownloadGivesBackTheLoggersLogFile) {
    const std::vector<FixRecord> memory = sim::generateMemory({.fixCount = 3000, .seed = 3});
    // The simulator serves this exact text, so a download with the default form must reproduce it
    // byte for byte.
    const std::string navText = toLogText(memory, {});
    test::writeFileBytes(folder_ / "logger.nav", navText);
    LoggerSimProcess logger({"--nav", (folder_ / "logger.nav").string(), "--no-pacing"});

    EXPECT_EQ(download(logger.port()), 3000u);
    EXPECT_EQ(test::readFileBytes(logFile()), navText);

    ASSERT_FALSE(progress_.empty());
    // The first report comes before any fix arrives (0 of 3000), the last reports all 3000, and
    // the received count grows strictly at every step between them.
    EXPECT_EQ(progress_.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{3000}));
    EXPECT_EQ(progress_.back(), std::make_pair(std::uint64_t{3000}, std::uint64_t{3000}));
    for (std::size_t k = 1; k < progress_.size(); ++k) {
        EXPECT_GT(progress_[k].first, progress_[k - 1].first);
    }
    EXPECT_EQ(logger.stop(), 0);
}

TEST_F(DownloadTest, AnImperialDownloadConvertsUnitsAndShiftsTimes) {
    const sim::GeneratedTrack track{
        .fixCount = 2500, .seed = 5, .originLatitude = -33.9, .originLongitude = -70.6};
    LoggerSimProcess logger({"--fixes", "2500", "--seed", "5", "--origin", "-33.9,-70.6",
                             "--no-pacing", "--chunk-fixes", "300"});
    // hourOffset 2 adds 7200 s to each time. Imperial units turn altitude in centimetres into
    // whole feet (divide by 30.48, then round) and tenths of km/h into mph: 1000 becomes 100 km/h,
    // or about 62.14 mph.
    ASSERT_EQ(download(logger.port(), {.hourOffset = 2, .units = LogUnits::Imperial}), 2500u);

    const std::vector<FixRecord> memory = sim::generateMemory(track);
    const std::vector<TrackPoint> log = readLogFile(logFile());
    ASSERT_EQ(log.size(), memory.size());
    // Fix times count seconds from 2000-01-01 00:00:00, so utcSeconds 0 with the offset reads
    // 02:00:00 on that day.
    const DateTime utcEpoch = DateTime::fromCivil({2000, 1, 1, 0, 0, 0});
    for (std::size_t k = 0; k < log.size(); ++k) {
        const FixRecord& fix = memory[k];
        const TrackPoint& point = log[k];
        ASSERT_EQ(point.gpsDateTime, utcEpoch.plusSeconds(fix.utcSeconds + 7200)) << k;
        // Coordinates are stored in units of 1e-7 degree and stay the same whatever the unit
        // setting.
        ASSERT_DOUBLE_EQ(point.signedLatitude(), fix.latitudeE7 / 1e7) << k;
        ASSERT_DOUBLE_EQ(point.signedLongitude(), fix.longitudeE7 / 1e7) << k;
        ASSERT_EQ(point.altitude, std::lround(fix.altitudeCm / 30.48)) << k;
        ASSERT_NEAR(point.speed, fix.speedDeciKmh / 10.0 / 1.609344, 0.005) << k;
        ASSERT_EQ(point.mode, fix.mode) << k;
        ASSERT_EQ(point.journeyIndex, fix.journey) << k;
    }
}

TEST_F(DownloadTest, EraseEmptiesTheLoggerAndTheNextDownloadKeepsTheLog) {
    LoggerSimProcess logger({"--fixes", "200", "--no-pacing"});
    // After the erase the simulator holds no fixes, so the next download fails, names the empty
    // logger and keeps the old log.
    eraseLog(logger.port(), {}, nullptr);
    EXPECT_EQ(
        failedDownload(logger.port(), waits(milliseconds(1000))),
        "the logger on " + logger.port() + " holds no fixes; the log on the computer was kept");
    EXPECT_EQ(logger.stop(), 0);
}

TEST_F(DownloadTest, ARefusedEraseIsAnError) {
    LoggerSimProcess logger({"--fixes", "200", "--no-pacing", "--fault", "refuse-erase"});
    try {
        eraseLog(logger.port(), {}, nullptr);
        ADD_FAILURE() << "the erase succeeded";
    } catch (const DeviceError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the logger on " + logger.port() + " refused to erase its memory");
    }
    // A refused erase leaves all 200 fixes in the logger's memory.
    EXPECT_EQ(download(logger.port()), 200u);
}

struct RecoveredFault {
    const char* fault;
    const char* stallMs;
};

TEST_F(DownloadTest, ARetryRecoversFromASingleFault) {
    // 1000 fixes in chunks of 100 make chunks 0 to 9, so chunk 9 is the last.
    const RecoveredFault faults[] = {
        {"corrupt@2", "0"},
        {"corrupt@9x3", "0"},  // the last chunk, with the last retry
        {"drop@1", "0"},
        {"stall@3", "300"},  // answers after the first timeout
    };
    const std::string expected = toLogText(sim::generateMemory({.fixCount = 1000}), {});
    for (const auto& c : faults) {
        LoggerSimProcess logger({"--fixes", "1000", "--chunk-fixes", "100", "--no-pacing",
                                 "--stall-ms", c.stallMs, "--fault", c.fault});
        // Reseeds the old log each round, because the previous round's successful download
        // replaced it.
        test::writeFileBytes(logFile(), kPreviousLog);
        // The 200 ms timeout is shorter than the 300 ms stall, so only a retry can complete the
        // stalled chunk.
        EXPECT_NO_THROW(download(logger.port(), {}, waits(milliseconds(200)))) << c.fault;
        EXPECT_EQ(test::readFileBytes(logFile()), expected) << c.fault;
    }
}

struct FatalFault {
    std::vector<std::string> simArgs;
    std::string message;  // what the error starts with
};

TEST_F(DownloadTest, AFaultThatPersistsEndsInAClearErrorAndKeepsTheLog) {
    const FatalFault faults[] = {
        {{"--fault", "corrupt@4x4"}, "transfer failed after 3 retries at chunk 4"},
        {{"--fault", "drop@0x4"}, "transfer failed after 3 retries at chunk 0"},
        {{"--fault", "stall@7", "--stall-ms", "1500"},
         "transfer failed after 3 retries at chunk 7"},
        {{"--fault", "hangup@2"}, "the logger on "},
        {{"--fault", "empty"}, "the logger on "},
    };
    for (const auto& c : faults) {
        std::vector<std::string> args{"--fixes", "1000", "--chunk-fixes", "100", "--no-pacing"};
        args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
        LoggerSimProcess logger(args);
        const std::string message = failedDownload(logger.port(), waits(milliseconds(100)));
        // c.simArgs[1] is the fault spec, used to label a failure.
        EXPECT_TRUE(message.starts_with(c.message)) << c.simArgs[1] << ": " << message;
    }
}

TEST_F(DownloadTest, AHungUpLoggerIsNamed) {
    LoggerSimProcess logger(
        {"--fixes", "1000", "--chunk-fixes", "100", "--no-pacing", "--fault", "hangup@2"});
    EXPECT_EQ(failedDownload(logger.port(), waits(milliseconds(200))),
              "the logger on " + logger.port() + " hung up");
}

struct TalkingPort {
    const char* what;
    std::vector<std::string> simArgs;
    std::string reason;  // what follows "no logger answers on PORT: "
};

TEST_F(DownloadTest, APortThatTalksWithoutAnsweringEndsAtTheDeadlineAndKeepsTheLog) {
    // The silence timeout is longer than the deadline: only the deadline can end these waits.
    constexpr milliseconds kDeadline{400};
    const TalkingPort ports[] = {
        {"another device streaming NMEA text",
         {"--fault", "babble"},
         "it sent 0.4 s of data without a frame of the logger protocol (3 retries at the "
         "handshake); is another device on this port?"},
        {"a logger that sends chunk 0 again and again",
         {"--no-pacing", "--chunk-fixes", "50", "--fault", "repeat@1"},
         "it sent 0.4 s of frames without the answer to chunk 1 (3 retries at chunk 1)"},
    };
    for (const auto& c : ports) {
        std::vector<std::string> args{"--fixes", "200"};
        args.insert(args.end(), c.simArgs.begin(), c.simArgs.end());
        LoggerSimProcess logger(args);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(failedDownload(logger.port(), waits(milliseconds(5000), kDeadline)),
                  "no logger answers on " + logger.port() + ": " + c.reason)
            << c.what;
        const auto took = std::chrono::steady_clock::now() - start;
        // Four tries of one deadline each, with room for a busy machine.
        EXPECT_LT(took, 4 * kDeadline + std::chrono::seconds(3)) << c.what;
    }
}

// Sets the cancel flag from another thread after 200 ms. downloadLog must then throw Cancelled
// within 3 s, even though the deadline is one minute, and the old log must remain.
TEST_F(DownloadTest, ACancelEndsTheWaitOnATalkingPortPromptly) {
    LoggerSimProcess logger({"--fault", "babble"});
    std::atomic<bool> cancel{false};
    DownloadRequest request;
    request.port = logger.port();
    request.folder = folder_.path();
    request.options.deadline = std::chrono::minutes(1);
    request.cancel = &cancel;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(milliseconds(200));
        cancel.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(downloadLog(request), Cancelled);
    const auto took = std::chrono::steady_clock::now() - start;
    canceller.join();
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_EQ(test::readFileBytes(logFile()), kPreviousLog);
}

TEST(AnswerDeadlineTest, AllowsTheTurnaroundAndTwoLargestFramesOnTheWire) {
    struct Case {
        int baudRate;
        milliseconds silence;
        milliseconds deadline;
    };
    // A largest frame is 8199 bytes of ten bits: 711.7 ms at 115200 baud, 8540.6 ms at 9600.
    const Case cases[] = {
        {115200, milliseconds(1000), milliseconds(1000 + 2 * 712)},
        {115200, milliseconds(10000), milliseconds(10000 + 2 * 712)},
        {9600, milliseconds(1000), milliseconds(1000 + 2 * 8541)},
    };
    // The deadline is the silence plus twice the largest frame time, rounded up to whole ms: 8199
    // × 10 bits / 115200 baud = 711.7 ms, giving 712; at 9600 baud it is 8540.6 ms, giving 8541.
    for (const auto& c : cases) {
        EXPECT_EQ(answerDeadline(c.baudRate, c.silence), c.deadline) << c.baudRate;
    }
}

// A pseudo-terminal nobody answers on: a port where something other than a logger sits.
class SilentPort {
public:
    // The slave path from ptsname becomes the port under test. Nothing ever reads or writes the
    // master, so that port never answers. The return values are not checked.
    SilentPort() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        path_ = ::ptsname(master_);
    }
    ~SilentPort() { ::close(master_); }
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

TEST_F(DownloadTest, APortWithoutALoggerSaysSo) {
    const SilentPort silent;
    // A silent port gives "answered", in the past tense, unlike the "answers" message for a port
    // that talks without sending a logger frame.
    EXPECT_EQ(failedDownload(silent.path(), waits(milliseconds(100))),
              "no logger answered on " + silent.path());
}

TEST(FindLoggerTest, TriesEachPortUntilALoggerAnswers) {
    const SilentPort silent;
    LoggerSimProcess babbler({"--fault", "babble"});
    LoggerSimProcess logger(
        {"--fixes", "10", "--no-pacing", "--model", "KL-9", "--firmware", "3.2"});
    // The candidates, in order, are a port name that does not exist, the silent pty, a babbling
    // simulator and a working simulator. Only the last one identifies itself, with the model,
    // firmware and fix count given on its command line.
    const ConnectedLogger found =
        findLogger({"ttyNOSUCHPORT", silent.path(), babbler.port(), logger.port()},
                   waits(milliseconds(100), milliseconds(300)), nullptr);
    EXPECT_EQ(found.port->path(), logger.port());
    EXPECT_EQ(found.ident.fixCount, 10u);
    EXPECT_EQ(found.ident.model, "KL-9");
    EXPECT_EQ(found.ident.firmware, "3.2");
}

TEST(FindLoggerTest, SaysWhenNoPortAnswersAndNamesAPortThatTalksWithoutAnswering) {
    const SilentPort silent;
    LoggerSimProcess babbler({"--fault", "babble"});
    // A silence timeout longer than the deadline: the babbler has the whole deadline to be heard.
    const auto messageFor = [&](const std::vector<std::string>& candidates) {
        try {
            findLogger(candidates, waits(milliseconds(1000), milliseconds(500)), nullptr);
        } catch (const DeviceError& error) {
            return std::string(error.what());
        }
        return std::string("found one");
    };
    // Missing and silent ports give the plain message. An empty candidate list adds that the
    // system lists no serial port.
    EXPECT_EQ(messageFor({"ttyNOSUCHPORT", silent.path()}), "no logger answered on any port");
    EXPECT_EQ(messageFor({}), "no logger answered on any port: the system lists no serial port");
    // One try per port in a search: no retries to tell of.
    EXPECT_EQ(messageFor({babbler.port(), silent.path()}),
              "no logger answered on any port (no logger answers on " + babbler.port() +
                  ": it sent 0.5 s of data without a frame of the logger protocol; is another "
                  "device on this port?)");
}

}  // namespace
}  // namespace corvane::device
