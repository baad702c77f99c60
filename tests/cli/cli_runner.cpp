/*
 * Runs the batch tool at the path CORVANE_CLI as a child process, with the arguments passed
 * straight to it and no shell to split or expand them, and returns its exit code with both output
 * streams as text. Standard input is /dev/null, so a read sees end of input at once. Standard
 * output and error go to two files that are read only after the child has ended, so a run that
 * prints a lot cannot stall waiting for a reader.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "test_paths.h"

extern char** environ;

namespace corvane::test {

CliResult runCli(const std::vector<std::string>& arguments) {
    const TempDir dir;
    const std::string outFile = (dir / "out").string();
    const std::string errFile = (dir / "err").string();

    std::vector<std::string> argv = {CORVANE_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (auto& argument : argv) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);

    CliResult result;
    // A run ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFileBytes(outFile);
    result.err = readFileBytes(errFile);
    return result;
}

}  // namespace corvane::test
