/*
 * Tests serial port naming and opening. It covers natural sorting and deduplication of port names,
 * resolving bare names under /dev, and the error texts SerialPort and findLogger give for a
 * missing port, a plain file and a port without permission. The permission case needs a
 * pseudo-terminal with no access bits, checked by a non-root user, if needed a forked child that
 * drops root.
 */
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "device/device_error.h"
#include "device/logger_operations.h"
#include "device/port_list.h"
#include "device/serial_port.h"
#include "test_paths.h"

namespace corvane::device {
namespace {

// Returns the DeviceError text from opening path, or "opened" if the constructor succeeds.
std::string openError(const std::string& path) {
    try {
        SerialPort port(path, 115200);
    } catch (const DeviceError& error) {
        return error.what();
    }
    return "opened";
}

TEST(PortListTest, SortsAsPeopleCountAndKeepsEachNameOnce) {
    std::vector<std::string> names{"ttyUSB10", "ttyS10", "ttyUSB2", "ttyS2", "ttyACM0",
                                   "ttyS2",    "ttyS1",  "ttyUSB0", "ttyS01"};
    // Digits compare by value, so 2 precedes 10. Equal values keep both spellings, ttyS1 before
    // ttyS01. The duplicate ttyS2 appears once, and prefixes sort alphabetically.
    sortUniquePortNames(names);
    const std::vector<std::string> expected{"ttyACM0", "ttyS1",   "ttyS01",  "ttyS2",
                                            "ttyS10",  "ttyUSB0", "ttyUSB2", "ttyUSB10"};
    EXPECT_EQ(names, expected);
}

TEST(PortListTest, TheSystemsListIsSortedAndUnique) {
    // The machine's ports vary; whatever they are, the list keeps its promise.
    const std::vector<std::string> names = listSerialPorts();
    std::vector<std::string> sorted = names;
    sortUniquePortNames(sorted);
    // Re-sorting the system list must change nothing.
    EXPECT_EQ(names, sorted);
    for (const std::string& name : names) {
        // The list holds bare names, which portPath later places under /dev.
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
}

TEST(PortListTest, NamesWithoutASlashLiveInDev) {
    EXPECT_EQ(portPath("ttyUSB0"), "/dev/ttyUSB0");
    // A name with a slash is taken as a full path; an empty name is an error.
    EXPECT_EQ(portPath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_THROW(portPath(""), DeviceError);
}

TEST(SerialPortTest, SaysWhyAPortCannotBeOpened) {
    const test::TempDir folder;
    const auto plainFile = folder / "not-a-port";
    test::writeFileBytes(plainFile, "x");
    EXPECT_EQ(openError("/dev/ttyNOSUCHPORT"), "no serial port /dev/ttyNOSUCHPORT");
    EXPECT_EQ(openError(plainFile.string()), plainFile.string() + " is not a serial port");
}

// A terminal line that only its owner may open, as /dev/ttyUSB0 is for users outside dialout.
class LockedTerminal {
public:
    LockedTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        // ptsname gives the slave side. Setting its mode to 0 next leaves only a process that
        // ignores file modes able to open it.
        path_ = ::ptsname(master_);
        ::chmod(path_.c_str(), 0);
    }
    ~LockedTerminal() { ::close(master_); }
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

// What check() says when run by a user without root's power over file modes: the test itself when
// it is not root, else a child process that has given that power up.
std::string asOrdinaryUser(const std::function<std::string()>& check) {
    // Root bypasses file modes and would open the port, so the check runs directly only for other
    // users.
    if (::geteuid() != 0) {
        return check();
    }
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("no pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        // Supplementary groups and the group must be dropped before the user id, because after
        // setuid the child can no longer change them. Any failure exits 1, which the parent
        // reports.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(1);
        }
        const std::string said = check();
        // A short write counts as failure, so a truncated message is not mistaken for the real
        // one.
        const bool written =
            ::write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[256];
    // Reads until EOF, which comes only once the child exits, because the parent closed its own
    // copy of the write end.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // _exit skips the child's atexit handlers; its status shows whether the drop and write
    // succeeded.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not report";
    return said;
}

TEST(SerialPortTest, APortWithoutPermissionSaysHowToGetIt) {
    const LockedTerminal line;
    const std::string expected = "permission denied on " + line.path() +
                                 ": add yourself to the dialout group (sudo adduser $USER "
                                 "dialout), then log out and in again";
    EXPECT_EQ(asOrdinaryUser([&] { return openError(line.path()); }), expected);
    // A search names the port it could not open, so the advice reaches the user there too.
    EXPECT_EQ(asOrdinaryUser([&] {
                  try {
                      LinkOptions options;
                      options.timeout = std::chrono::milliseconds(100);
                      // A one-port search with a 100 ms timeout; the error must carry the port's
                      // own advice in parentheses.
                      findLogger({line.path()}, options, nullptr);
                  } catch (const DeviceError& error) {
                      return std::string(error.what());
                  }
                  return std::string("found one");
              }),
              "no logger answered on any port (" + expected + ")");
}

}  // namespace
}  // namespace corvane::device
