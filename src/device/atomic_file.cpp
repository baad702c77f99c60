/*
 * Replaces a file's contents in one step. The bytes go to a fresh hidden file in the target's
 * directory, are flushed to disk, and the file is then renamed over the target. A failure along
 * the way removes the temporary and leaves the target as it was.
 */
#include "device/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "device/device_error.h"

namespace corvane::device {

namespace {

std::string failure(const std::string& what, const std::filesystem::path& file) {
    // Must be called right after the failing call, because it reads errno for the reason.
    return "cannot " + what + " " + file.string() + ": " + std::strerror(errno);
}

// A name no other writer in this or another process picks at the same moment.
std::filesystem::path temporarySibling(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    // The pid separates processes and the atomic counter separates threads of one process, giving
    // names like ".log.nav.part-4711-3" beside "log.nav".
    const std::string name = "." + target.filename().string() + ".part-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return target.parent_path() / name;
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw DeviceError(failure("write", file));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary;
    int fd = -1;
    // O_EXCL fails with EEXIST when the name is taken, so a clash moves on to the next number, up
    // to 100 times. Any other error ends the attempt at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporarySibling(target);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            throw DeviceError(failure("create a file in", target.parent_path()));
        }
    }
    if (fd < 0) {
        throw DeviceError(failure("create a file in", target.parent_path()));
    }
    try {
        writeAll(fd, bytes, temporary);
        // fsync runs before the rename so the target's name never points at contents not yet on
        // disk.
        if (::fsync(fd) != 0) {
            throw DeviceError(failure("write", temporary));
        }
        if (::close(fd) != 0) {
            // Marked closed so the handler below does not close it a second time.
            fd = -1;
            throw DeviceError(failure("write", temporary));
        }
        fd = -1;
        // The temporary lies in the target's own directory, so the rename stays within one file
        // system.
        if (std::rename(temporary.c_str(), target.c_str()) != 0) {
            throw DeviceError(failure("replace", target));
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace corvane::device
