/*
 * Runs an external program with posix_spawnp, with its standard input on /dev/null and its output
 * and error streams on two pipes. The caller pulls output through readOutput, which polls both
 * pipes, so error text (kept up to 64 KiB) is gathered while output is read. wait then closes the
 * output, drains the remaining errors and reaps the child, returning its exit status or 128 plus
 * the signal number. A ChildProcess destroyed while its child is still unreaped kills the child
 * and reaps it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "import/track_import.h"

extern char** environ;

namespace corvane::import {

namespace {

constexpr std::size_t kMaxErrorText = 1 << 16;
constexpr int kPollMilliseconds = 100;

// Owns both ends of a close-on-exec pipe and closes whichever are still open when it leaves scope,
// so a throw during spawning leaves no descriptors open.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        // Close-on-exec keeps these ends out of the child; dup2 gives it copies on descriptors 1
        // and 2 without that flag.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe");
        }
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        closeEnd(read);
        closeEnd(write);
    }
    static void closeEnd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
};

// Our environment with the entries given replacing those of the same name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> entries;
    // An entry is kept unless some override starts with its name and "="; overrides are added
    // last, so with "LANG=C" any inherited LANG entry is dropped. An override with no "=" replaces
    // nothing.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& override : overrides) {
            replaced = replaced || override.starts_with(std::string(name) + "=");
        }
        if (!replaced) {
            entries.emplace_back(text);
        }
    }
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    return entries;
}

// The pointers point into texts, which must outlive the result and not change; the final null ends
// the list, as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    Pipe output;
    Pipe errors;
    FileActions actions;
    // A child that reads standard input sees end of file at once rather than waiting on a
    // terminal.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), output.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), errors.write, STDERR_FILENO);
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = childEnvironment(environment);
    const std::vector<char*> argv = pointers(argumentTexts);
    const std::vector<char*> envp = pointers(environmentTexts);
    // posix_spawnp searches PATH only for a name without a slash, as a shell would.
    const int error =
        ::posix_spawnp(&pid_, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) {
        // No child was started, so the destructor must neither kill nor wait.
        pid_ = -1;
        throw std::system_error(error, std::generic_category(), arguments[0]);
    }
    // Only the read ends are kept. The write ends close when the Pipe objects leave scope, so once
    // the child exits, reads see end of file.
    std::swap(output_, output.read);
    std::swap(errors_, errors.read);
}

ChildProcess::~ChildProcess() {
    // Killed first, so the wait cannot hang on a child that is still running; waitpid is retried
    // only when a signal interrupts it.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Pipe::closeEnd(output_);
    Pipe::closeEnd(errors_);
}

void ChildProcess::gatherErrors(bool block) {
    char buffer[4096];
    while (errors_ >= 0) {
        // When not blocking, a zero-timeout poll ends the loop as soon as nothing is waiting on
        // the pipe.
        if (!block) {
            pollfd ready{errors_, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0) {
                return;
            }
        }
        const ssize_t count = ::read(errors_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // End of file or a read error closes the error pipe; from then on only the output is
        // polled.
        if (count <= 0) {
            Pipe::closeEnd(errors_);
            return;
        }
        // Text past kMaxErrorText is read and discarded, so the child never stalls on a full pipe.
        // With 65000 bytes held and 4096 read, 536 are kept.
        const std::size_t room = kMaxErrorText - std::min(kMaxErrorText, errorText_.size());
        errorText_.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    }
}

std::size_t ChildProcess::readOutput(char* into, std::size_t capacity,
                                     const std::atomic<bool>* cancel) {
    while (output_ >= 0) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            throw ImportCancelled();
        }
        // Both pipes at once: a program that fills its error pipe would otherwise wait for us
        // while we wait for its output.
        pollfd ready[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
        // The 100 ms timeout wakes the loop to check the cancel flag even when the program is
        // silent; a timeout or EINTR goes round again.
        const int count = ::poll(ready, errors_ >= 0 ? 2 : 1, kPollMilliseconds);
        if (count < 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (count <= 0) {
            continue;
        }
        if (errors_ >= 0 && ready[1].revents != 0) {
            gatherErrors(false);
        }
        if (ready[0].revents != 0) {
            const ssize_t read = ::read(output_, into, capacity);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            // A return of 0 means the output has ended; the pipe is closed, so later calls return
            // 0 without polling.
            if (read <= 0) {
                Pipe::closeEnd(output_);
                return 0;
            }
            return static_cast<std::size_t>(read);
        }
    }
    return 0;
}

int ChildProcess::wait() {
    // Closing the output first means a child still writing gets a broken-pipe error instead of
    // blocking, and the blocking gather can then read errors to their end.
    Pipe::closeEnd(output_);
    gatherErrors(true);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    // Already reaped, so the destructor will not kill or wait again.
    pid_ = -1;
    // A child ended by a signal reports 128 plus the signal number, the way shells do: SIGKILL,
    // signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace corvane::import
