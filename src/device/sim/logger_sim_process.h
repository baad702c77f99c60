#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvane::device::sim {

// corvane-logger-sim running as a child process for as long as the object lives: for tests and
// benchmarks of anything that talks to a logger.
class LoggerSimProcess {
public:
    // Starts the simulator with these arguments and waits for the port it prints.
    explicit LoggerSimProcess(const std::vector<std::string>& args);
    ~LoggerSimProcess();
    LoggerSimProcess(const LoggerSimProcess&) = delete;
    LoggerSimProcess& operator=(const LoggerSimProcess&) = delete;

    const std::string& port() const { return port_; }
    // Sends SIGTERM and returns the exit status (-1 when a signal killed it instead).
    int stop();

private:
    pid_t pid_ = -1;
    std::string port_;
};

}  // namespace corvane::device::sim
