/*
 * Tests replaceFileAtomically. A replacement must leave only the target, holding its new bytes. A
 * failure must throw DeviceError and leave both the target and the folder's single entry as they
 * were. entriesIn counts directory entries, so any temporary left behind shows up as an extra
 * entry.
 */
#include "device/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "device/device_error.h"
#include "test_paths.h"

namespace corvane::device {
namespace {

std::size_t entriesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    const test::TempDir folder;
    const auto target = folder / "gps_log.nav";
    test::writeFileBytes(target, "old\r\n");
    replaceFileAtomically(target, "new\r\n");
    EXPECT_EQ(test::readFileBytes(target), "new\r\n");
    // One entry means the temporary used for the write did not remain.
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(AtomicFileTest, AFailedWriteKeepsTheTargetAndCleansUp) {
    const test::TempDir folder;
    const auto target = folder / "gps_log.nav";
    // A folder in the target's place cannot be replaced by a file: the rename fails last.
    std::filesystem::create_directory(target);
    EXPECT_THROW(replaceFileAtomically(target, "new"), DeviceError);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(entriesIn(folder.path()), 1u);
    // A target whose folder does not exist also fails with DeviceError.
    EXPECT_THROW(replaceFileAtomically(folder / "missing" / "gps_log.nav", "new"), DeviceError);
}

}  // namespace
}  // namespace corvane::device
