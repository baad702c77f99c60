#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace corvane::import {

// A program run with an argument list (never through a shell), standard input from /dev/null,
// its standard output read through a pipe and its standard error gathered beside it.
class ChildProcess {
public:
    // arguments[0] is the program: looked up in PATH when it names no folder. environment:
    // "NAME=value" entries set for the child on top of ours. Throws std::system_error when the
    // program cannot be started; its code is ENOENT when there is no such program.
    ChildProcess(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment);
    // Kills the program when it still runs (the caller gave up on it) and waits for it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Up to capacity bytes of standard output, 0 at its end. Waits for them in short steps and
    // throws ImportCancelled once cancel is set.
    std::size_t readOutput(char* into, std::size_t capacity, const std::atomic<bool>* cancel);
    // Reads standard error to its end and waits for the program: its exit code, or 128 plus the
    // signal that ended it.
    int wait();
    // What the program wrote on standard error (its first 64 KB).
    const std::string& errorText() const { return errorText_; }

private:
    void gatherErrors(bool block);

    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string errorText_;
};

}  // namespace corvane::import
