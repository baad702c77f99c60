/*
 * Interposes fsync, sync_file_range, openat, linkat and renameat in the test binary. Each wrapper
 * looks up the next definition once through dlsym, records a name and an inode while recording is
 * on, and forwards the call to the system. startRecording clears the shared list and turns
 * recording on. stopRecording turns it off and returns the list under the mutex. openat records
 * nothing; while refusing is set, it fails O_TMPFILE requests with EOPNOTSUPP before reaching the
 * system.
 */
#include "recorded_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>

namespace corvane::test {

namespace {

// The mutex guards calls. The two flags are atomics so that wrappers on any thread can read them
// without taking the lock.
std::mutex callsMutex;
std::vector<RecordedCall> calls;
std::atomic<bool> recording{false};
std::atomic<bool> refusing{false};

template <typename Function>
Function next(const char* name) {
    // RTLD_NEXT searches the objects loaded after this one, so the wrapper reaches the system's
    // definition and not itself.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

unsigned long long inodeOf(int fd) {
    struct stat status {};
    // A failed fstat yields inode 0, so such a record matches no real file in the tests'
    // comparisons.
    return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

unsigned long long inodeAt(int folder, const char* name) {
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW gives the inode of a link itself, not of the file it names.
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 ? status.st_ino : 0;
}

void record(const char* name, unsigned long long inode) {
    if (recording) {
        const std::lock_guard lock(callsMutex);
        calls.push_back({name, inode});
    }
}

}  // namespace

void startRecording() {
    const std::lock_guard lock(callsMutex);
    calls.clear();
    recording = true;
}

std::vector<RecordedCall> stopRecording() {
    // The flag is cleared before the lock is taken, so wrappers stop appending while the list is
    // copied out.
    recording = false;
    const std::lock_guard lock(callsMutex);
    return calls;
}

void refuseUnnamedTemporaries(bool refuse) {
    refusing = refuse;
}

}  // namespace corvane::test

using corvane::test::inodeAt;
using corvane::test::inodeOf;
using corvane::test::next;
using corvane::test::record;

extern "C" {

int fsync(int fd) {
    // The static local is looked up only on the first call; C++ makes that initialisation
    // thread-safe.
    static const auto real = next<int (*)(int)>("fsync");
    record("fsync", inodeOf(fd));
    return real(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    static const auto real = next<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
    // Recorded under the name "writeback", which is what the tests compare against.
    record("writeback", inodeOf(fd));
    return real(fd, offset, count, flags);
}

int openat(int folder, const char* name, int flags, ...) {
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    // O_TMPFILE spans more than one bit, so the test needs full equality with the mask. The mode
    // argument is only present with O_CREAT or O_TMPFILE; otherwise 0 is passed on.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && corvane::test::refusing) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(folder, name, flags, mode);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    // The call runs first and its new name is read only on success. The recorded inode is
    // therefore that of the file just linked.
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0) {
        record("link", inodeAt(toFolder, to));
    }
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    // Rename is recorded before the call because the source name no longer exists afterwards.
    record("rename", inodeAt(fromFolder, from));
    return real(fromFolder, from, toFolder, to);
}

}  // extern "C"
