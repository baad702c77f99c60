/*
 * Runs the dump command on small logs written on the spot and checks its output, exit code and
 * error text. The cases cover time ordering and line-end conversion, a read error, a missing file,
 * bad usage, and reading through the external gpsbabel program, both when it is installed and when
 * PATH hides it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_runner.h"
#include "test_paths.h"

namespace corvane {
namespace {

using test::runCli;

// The two fixes are written out of time order with CRLF ends. The output lists the 12:00:00 fix
// first, ends lines with LF, prints 0.000001 as 1E-6 and keeps the quoted field, with its comma
// and backslash, as written.
TEST(DumpCommandTest, PrintsTheViewInTimeOrderWithLfLineEnds) {
    const test::TempDir dir;
    test::writeFileBytes(dir / "log.nav",
                         "2008/03/15 12:00:10,113.2,E,22.2,N,20,20.5,1,1,\"C:\\a,b\",x.jpg,\r\n"
                         "2008/03/15 12:00:00,113.1,W,22.1,S,10,0.000001,1,1,,,\r\n");
    const auto result = runCli({"dump", (dir / "log.nav").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "2008/03/15 12:00:00,113.1,W,22.1,S,10,1E-6,1,1,,,\n"
              "2008/03/15 12:00:10,113.2,E,22.2,N,20,20.5,1,1,\"C:\\a,b\",x.jpg,\n");
}

TEST(DumpCommandTest, ReadErrorGoesToStderrWithExitCodeOne) {
    const test::TempDir dir;
    // One line of 2047 characters plus CRLF. The error quotes only its first 40 characters
    // followed by "...", then the file and the line number.
    test::writeFileBytes(dir / "bad.nav", std::string(2047, 'x') + "\r\n");
    const auto result = runCli({"dump", (dir / "bad.nav").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "CSV string is too long: " + std::string(40, 'x') + "... (" +
                              (dir / "bad.nav").string() + ", line 1)\n");
}

TEST(DumpCommandTest, MissingFileIsAnEmptyLogAndBadUsageExitsTwo) {
    const test::TempDir dir;
    const auto missing = runCli({"dump", (dir / "none.nav").string()});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out, "");

    EXPECT_EQ(runCli({"dump"}).exitCode, 2);
    EXPECT_EQ(runCli({"no-such-command"}).exitCode, 2);
}

// The formats of the gpsbabel program: what it reads from our own GPX equals what our reader does.
TEST(DumpCommandTest, GpsbabelFormatsReadThroughTheProgram) {
    // The shell runs the version query, and any failure, a missing program included, skips the
    // test instead of failing it.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "gpsbabel is not installed";
    }
    const std::string gpx = (test::dataDir() / "cli" / "trip.gpx").string();
    const auto native = runCli({"dump", gpx});
    const auto babel = runCli({"dump", gpx, "--format", "gpsbabel:gpx"});
    EXPECT_EQ(babel.exitCode, 0) << babel.err;
    EXPECT_EQ(babel.err, "");
    EXPECT_EQ(babel.out, native.out);
    // Two empty outputs would also be equal, so the native read must print something.
    EXPECT_NE(native.out, "");
}

// Restores PATH when the test ends, however it ends.
class PathOverride {
public:
    // An unset PATH is saved as empty text, so the destructor then leaves PATH set but empty.
    explicit PathOverride(const char* path) {
        const char* saved = std::getenv("PATH");
        saved_ = saved != nullptr ? saved : "";
        ::setenv("PATH", path, 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }
    // Not copyable, so PATH is restored exactly once, when the single override ends.
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    std::string saved_;
};

TEST(DumpCommandTest, WithoutGpsbabelItsFormatsNameTheDebianPackage) {
    const test::TempDir dir;
    const std::string gpx = (test::dataDir() / "cli" / "trip.gpx").string();
    // PATH now names only the empty scratch folder, so no program is found by name. runCli starts
    // the tool by the path CORVANE_CLI with posix_spawn, which does no PATH search, and hands the
    // changed environment to the child.
    const PathOverride noPrograms(dir.path().c_str());
    const auto result = runCli({"dump", gpx, "--format", "gpsbabel:gpx"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, gpx +
                              ": gpsbabel is not installed: install the Debian package gpsbabel "
                              "(sudo apt install gpsbabel) to read other formats\n");
}

}  // namespace
}  // namespace corvane
