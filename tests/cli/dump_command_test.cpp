#include <gtest/gtest.h>

#include "cli_runner.h"
#include "test_paths.h"

namespace corvane {
namespace {

using test::runCli;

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

}  // namespace
}  // namespace corvane
