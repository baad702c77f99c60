/*
 * Provides the byte sources that readers pull from: a file read with read(2), a view of memory
 * consumed from the front, and a wrapper that checks the cancel flag before each read and counts
 * the bytes for progress reports. The file source records the size of a regular file when it is
 * opened.
 */
#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane::import {

FileByteSource::FileByteSource(const std::filesystem::path& file) : file_(file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        throw TrackImportError(file, 0,
                               std::string("cannot open the file: ") + std::strerror(errno));
    }
    struct stat status {};
    // Only regular files get a size; pipes and other special files keep 0. If fstat fails, the
    // zeroed status is not a folder, so opening still succeeds with size 0.
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    } else if (S_ISDIR(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw TrackImportError(file, 0, "is a folder, not a track file");
    }
}

FileByteSource::~FileByteSource() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t FileByteSource::read(char* into, std::size_t capacity) {
    // A read interrupted by a signal is retried; a count of 0 means end of file and is passed on
    // as it stands.
    for (;;) {
        const ssize_t count = ::read(fd_, into, capacity);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            throw TrackImportError(file_, 0,
                                   std::string("cannot read the file: ") + std::strerror(errno));
        }
    }
}

std::size_t MemoryByteSource::read(char* into, std::size_t capacity) {
    // Hands out the rest of the view in order; once the view is empty it returns 0, which ends the
    // reading.
    const std::size_t count = std::min(capacity, rest_.size());
    std::copy_n(rest_.data(), count, into);
    rest_.remove_prefix(count);
    return count;
}

void checkCancel(const ImportOptions& options) {
    if (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed)) {
        throw ImportCancelled();
    }
}

std::size_t WatchedByteSource::read(char* into, std::size_t capacity) {
    // The flag is checked before each block, so cancelling takes effect at the next read, not
    // during one.
    checkCancel(options_);
    const std::size_t count = source_.read(into, capacity);
    // Relaxed ordering is enough because only the count itself is read back; reads may run on
    // another thread than reportProgress.
    done_.fetch_add(count, std::memory_order_relaxed);
    return count;
}

void WatchedByteSource::reportProgress() {
    if (options_.progress) {
        options_.progress(done_.load(std::memory_order_relaxed), total_);
    }
}

}  // namespace corvane::import
