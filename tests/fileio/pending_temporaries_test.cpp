#include "fileio/pending_temporaries.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A child that has a temporary pending when a signal ends it: the file goes, and the child still
// ends by that signal, as its parent (a shell) expects.
int endChildBySignal(const fs::path& temporary, const fs::path& finished, int signalNumber) {
    const pid_t child = ::fork();
    if (child == 0) {
        removeTemporariesOnTermination();
        test::writeFileBytes(temporary, "half");
        registerPendingTemporary(temporary.c_str());
        test::writeFileBytes(finished, "done");
        registerPendingTemporary(finished.c_str());
        unregisterPendingTemporary(finished.c_str());
        ::raise(signalNumber);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(PendingTemporariesTest, InterruptAndTerminateRemoveThePendingFilesOnly) {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        test::TempDir dir;
        EXPECT_EQ(endChildBySignal(dir / ".out.corvane-1.tmp", dir / "kept", signalNumber),
                  signalNumber);
        EXPECT_FALSE(fs::exists(dir / ".out.corvane-1.tmp"));
        EXPECT_TRUE(fs::exists(dir / "kept"));
    }
}

}  // namespace
}  // namespace corvane
