#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "device/device_error.h"
#include "device/port_list.h"
#include "device/serial_port.h"
#include "test_paths.h"

namespace corvane::device {
namespace {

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
    EXPECT_EQ(names, sorted);
    for (const std::string& name : names) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
}

TEST(PortListTest, NamesWithoutASlashLiveInDev) {
    EXPECT_EQ(portPath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(portPath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_THROW(portPath(""), DeviceError);
}

TEST(SerialPortTest, SaysWhyAPortCannotBeOpened) {
    const test::TempDir folder;
    const auto plainFile = folder / "not-a-port";
    test::writeFileBytes(plainFile, "x");
    EXPECT_EQ(openError("/dev/ttyNOSUCHPORT"), "no serial port /dev/ttyNOSUCHPORT");
    EXPECT_EQ(openError(plainFile.string()), plainFile.string() + " is not a serial port");
    if (::geteuid() != 0) {
        ::chmod(plainFile.c_str(), 0);
        EXPECT_EQ(openError(plainFile.string()), "permission denied on " + plainFile.string() +
                                                     ": add yourself to the dialout group");
    }
}

}  // namespace
}  // namespace corvane::device
