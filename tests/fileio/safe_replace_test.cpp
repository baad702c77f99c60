/*
 * Tests replaceFileContents and SafeReplace in a temporary folder. Each parameterised case runs
 * twice: once with unnamed temporaries allowed, and once with them refused through recorded_calls
 * so that the named path is taken. The checks cover the content, the kept or umask-derived mode,
 * symbolic links followed to their target, no leftover files, and the order of syncs seen through
 * recorded calls. Refused targets must report the file's name and the system's error text and
 * leave the folder unchanged. SetUp sets the refusal switch and TearDown clears it, so other
 * suites see the default.
 */
#include "fileio/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recorded_calls.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::writeFileBytes;
using ::testing::HasSubstr;

// The names are sorted because directory_iterator gives no fixed order, and ElementsAre compares
// in order.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    return status.st_mode & 07777;
}

unsigned long long inodeOf(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return status.st_ino;
}

// Both ways a temporary is made: unnamed where the file system allows it, named where not.
class SafeReplaceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { test::refuseUnnamedTemporaries(GetParam()); }
    void TearDown() override { test::refuseUnnamedTemporaries(false); }

    test::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeReplaceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST_P(SafeReplaceTest, ANewFileGetsTheContentAndTheUsersDefaultMode) {
    // With umask 022 a new file gets 0666 & ~022 = 0644. The previous mask is restored right after
    // the call.
    const mode_t mask = ::umask(022);
    replaceFileContents(dir / "trip.gpx", "<gpx/>");
    ::umask(mask);
    EXPECT_EQ(readFileBytes(dir / "trip.gpx"), "<gpx/>");
    EXPECT_EQ(modeOf(dir / "trip.gpx"), 0644u);
    // Only the target is listed, so no temporary was left behind.
    EXPECT_THAT(namesIn(dir.path()), ::testing::ElementsAre("trip.gpx"));
}

TEST_P(SafeReplaceTest, AReplacedFileKeepsItsPermissions) {
    writeFileBytes(dir / "trip.nav", "old");
    // Owner read/write plus group read is 0640, which no usual umask produces. Getting it back
    // after the replace shows the mode was copied.
    fs::permissions(dir / "trip.nav",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    SafeReplace file(dir / "trip.nav");
    file.stream() << "new " << 42;
    file.commit();
    EXPECT_EQ(readFileBytes(dir / "trip.nav"), "new 42");
    EXPECT_EQ(modeOf(dir / "trip.nav"), 0640u);
    EXPECT_THAT(namesIn(dir.path()), ::testing::ElementsAre("trip.nav"));
}

TEST_P(SafeReplaceTest, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    fs::create_directory(dir / "real");
    writeFileBytes(dir / "real" / "photo.jpg", "old");
    fs::create_symlink("real/photo.jpg", dir / "link.jpg");
    replaceFileContents(dir / "link.jpg", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.jpg"));
    EXPECT_EQ(readFileBytes(dir / "real" / "photo.jpg"), "new");
    EXPECT_THAT(namesIn(dir / "real"), ::testing::ElementsAre("photo.jpg"));
}

TEST_P(SafeReplaceTest, ADanglingLinkCreatesTheFileItNames) {
    fs::create_symlink("made.kmz", dir / "link.kmz");
    replaceFileContents(dir / "link.kmz", "zip");
    EXPECT_TRUE(fs::is_symlink(dir / "link.kmz"));
    EXPECT_EQ(readFileBytes(dir / "made.kmz"), "zip");
}

TEST_P(SafeReplaceTest, AWriteDroppedWithoutCommitLeavesTheOldFileAndNothingElse) {
    writeFileBytes(dir / "trip.kml", "old");
    {
        SafeReplace file(dir / "trip.kml");
        file.write("half a docu");
    }
    EXPECT_EQ(readFileBytes(dir / "trip.kml"), "old");
    EXPECT_THAT(namesIn(dir.path()), ::testing::ElementsAre("trip.kml"));
}

// 251 characters plus ".nav" is 255, the usual limit for one name. A temporary made by lengthening
// this name would not fit.
TEST_P(SafeReplaceTest, TheLongestNameAllowedStillFindsRoomForItsTemporary) {
    const auto longest = dir / (std::string(251, 'x') + ".nav");
    replaceFileContents(longest, "long");
    EXPECT_EQ(readFileBytes(longest), "long");
    EXPECT_EQ(namesIn(dir.path()).size(), 1u);
}

// Inodes are read after the replace. The final file carries the temporary's inode, so every
// recorded call must concern that inode or be an fsync of the folder.
TEST_P(SafeReplaceTest, DataIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    test::startRecording();
    replaceFileContents(dir / "trip.nmea", "$GPRMC");
    const auto calls = test::stopRecording();
    const unsigned long long file = inodeOf(dir / "trip.nmea");
    const unsigned long long folder = inodeOf(dir.path());
    std::vector<std::string> order;
    for (const auto& call : calls) {
        const bool aboutFile = call.inode == file;
        EXPECT_TRUE(aboutFile || (call.name == "fsync" && call.inode == folder)) << call.name;
        order.push_back(call.name + (aboutFile ? " file" : " folder"));
    }
    // When unnamed temporaries are refused (parameter true), there is no link step. An unnamed
    // temporary is first linked to a name and then renamed over the target.
    if (GetParam()) {
        EXPECT_THAT(order, ::testing::ElementsAre("fsync file", "rename file", "fsync folder"));
    } else {
        EXPECT_THAT(order, ::testing::ElementsAre("fsync file", "link file", "rename file",
                                                  "fsync folder"));
    }
}

// A large file written through the stream has its writing to the disk started on the way, a few
// megabytes at a time, all before the sync that makes it durable; its content is whole.
TEST_P(SafeReplaceTest, ALargeStreamStartsWritingBackBeforeTheSync) {
    std::string content;
    // 20u << 20 is 20 MiB of numbered lines.
    for (int line = 0; content.size() < (20u << 20); ++line) {
        content += "line " + std::to_string(line) + "\r\n";
    }
    test::startRecording();
    {
        SafeReplace file(dir / "trip.gpx");
        // Written in 100'000-byte pieces, about 210 insertions, so writeback has to be started
        // while streaming, not in one go.
        for (std::size_t at = 0; at < content.size(); at += 100'000) {
            file.stream() << std::string_view(content).substr(at, 100'000);
        }
        file.commit();
    }
    const auto calls = test::stopRecording();
    const unsigned long long file = inodeOf(dir / "trip.gpx");
    std::vector<std::string> order;
    for (const auto& call : calls) {
        if (call.inode == file && (call.name == "writeback" || call.name == "fsync")) {
            order.push_back(call.name);
        }
    }
    // Exactly two writeback calls for about 20 MiB, both before the single fsync of the file.
    EXPECT_THAT(order, ::testing::ElementsAre("writeback", "writeback", "fsync"));
    // The check uses EXPECT_TRUE with == so that a failure does not print two 20 MiB strings.
    EXPECT_TRUE(readFileBytes(dir / "trip.gpx") == content);
}

// Targets that must be refused, each leaving the folder as it was. The reason is the system's
// text for the error, in the language of the locale the tests run under.
struct Refusal {
    const char* name;
    void (*prepare)(const fs::path& target);
    int error;
};

// Each entry gives a case name, a setup run on the target and the errno whose text is expected. A
// fifo is refused with EINVAL. A link named after itself gives ELOOP.
const Refusal kRefusals[] = {
    {"NoFolder", [](const fs::path&) {}, ENOENT},
    {"AFolder", [](const fs::path& target) { fs::create_directory(target); }, EISDIR},
    {"APipe", [](const fs::path& target) { ::mkfifo(target.c_str(), 0644); }, EINVAL},
    {"ALinkLoop", [](const fs::path& target) { fs::create_symlink(target.filename(), target); },
     ELOOP},
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class SafeReplaceRefusalTest : public ::testing::TestWithParam<Refusal> {};

INSTANTIATE_TEST_SUITE_P(Targets, SafeReplaceRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SafeReplaceRefusalTest, IsReportedNamingTheFileAndChangesNothing) {
    test::TempDir dir;
    // Only NoFolder puts the target inside a folder that does not exist; its prepare does nothing.
    const fs::path target =
        std::string(GetParam().name) == "NoFolder" ? dir / "missing" / "out.gpx" : dir / "out.gpx";
    GetParam().prepare(target);
    // The listing is taken before the call, so the test can show the refusal created and removed
    // nothing.
    const auto before = namesIn(dir.path());
    try {
        replaceFileContents(target, "data");
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Cannot create file \"" + target.string() + "\". "));
        EXPECT_THAT(error.what(), HasSubstr(std::strerror(GetParam().error)));
    }
    EXPECT_EQ(namesIn(dir.path()), before);
}

TEST(SafeReplaceAccessTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    // Root passes permission checks, so the refusal cannot occur.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    test::TempDir dir;
    writeFileBytes(dir / "photo.jpg", "old");
    fs::permissions(dir / "photo.jpg", fs::perms::owner_read);
    EXPECT_THROW(replaceFileContents(dir / "photo.jpg", "new"), FileWriteError);
    EXPECT_EQ(readFileBytes(dir / "photo.jpg"), "old");
    // The refused file keeps both its content and its 0400 mode.
    EXPECT_EQ(modeOf(dir / "photo.jpg"), 0400u);
}

}  // namespace
}  // namespace corvane
