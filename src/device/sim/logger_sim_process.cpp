/*
 * Runs the simulator as a child whose standard output goes into a pipe. The constructor reads the
 * first line as the port and then closes the pipe. stop sends SIGTERM and reaps the child. pid_ is
 * -1 whenever no child is held, so calling stop again, or from the destructor, does nothing.
 */
#include "logger_sim_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace corvane::device::sim {

LoggerSimProcess::LoggerSimProcess(const std::vector<std::string>& args) {
    int output[2];
    if (::pipe(output) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    // The char pointers point into these strings, so argv must stay unchanged until posix_spawn
    // has run.
    std::vector<std::string> argv{CORVANE_LOGGER_SIM_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const int spawned =
        posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    char c;
    while (::read(output[0], &c, 1) == 1 && c != '\n') {
        port_.push_back(c);
    }
    ::close(output[0]);
    // A throwing constructor never runs the destructor, so the child is stopped and reaped here.
    if (port_.empty()) {
        stop();
        throw std::runtime_error("the simulator printed no port");
    }
}

LoggerSimProcess::~LoggerSimProcess() {
    stop();
}

int LoggerSimProcess::stop() {
    if (pid_ < 0) {
        return -1;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace corvane::device::sim
