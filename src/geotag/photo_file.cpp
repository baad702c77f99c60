/*
 * Opens a photo read-only after checking, once by path and again on the open descriptor, that it
 * names a regular file, and then reads it in chunks, retrying interrupted reads. Failures throw
 * PhotoNotRegularError for other kinds of file and PhotoReadError with the system's reason
 * otherwise; replaceUserFile throws PhotoWriteError. The destructor closes the descriptor.
 */
#include "photo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fileio/safe_replace.h"
#include "geotag/gps_tag_writer.h"
#include "geotag/photo_exif.h"

namespace corvane {

namespace {

std::string cannotRead(std::string_view kind, const std::filesystem::path& photo,
                       const std::string& reason) {
    return "Cannot read " + std::string(kind) + " \"" + photo.string() + "\". " + reason;
}

// Checks S_ISREG on a stat result, which follows links.
void requireRegular(const struct stat& status, std::string_view kind,
                    const std::filesystem::path& photo) {
    if (!S_ISREG(status.st_mode)) {
        throw PhotoNotRegularError(cannotRead(kind, photo, "It is not a regular file."));
    }
}

}  // namespace

PhotoFile::PhotoFile(const std::filesystem::path& photo, std::string_view kind)
    : photo_(photo), kind_(kind) {
    struct stat status {};
    // stat looks at the path before anything opens it, so a device or FIFO is refused without
    // being opened.
    if (::stat(photo.c_str(), &status) != 0) {
        fail(errno);
    }
    requireRegular(status, kind_, photo);
    // Should the path have been swapped for a FIFO since, the open must still not wait.
    fd_ = ::open(photo.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        fail(errno);
    }
    // Checked again on the descriptor, because the path may now name another file than the one
    // stat saw.
    if (::fstat(fd_, &status) != 0) {
        fail(errno);
    }
    requireRegular(status, kind_, photo);
}

PhotoFile::~PhotoFile() {
    // Closes only a descriptor that was opened.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void PhotoFile::fail(int error) const {
    throw PhotoReadError(cannotRead(kind_, photo_, std::strerror(error)));
}

std::size_t PhotoFile::append(std::string& bytes, std::size_t count) {
    const std::size_t had = bytes.size();
    // The string grows by count first and reads go straight into it. It is then shrunk to what
    // arrived, or back to its old size when a read fails.
    bytes.resize(had + count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read = ::read(fd_, bytes.data() + had + got, count - got);
        // A read interrupted by a signal is retried.
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            const int error = errno;
            bytes.resize(had);
            fail(error);
        }
        // End of file: fewer than count bytes come back.
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(had + got);
    return got;
}

std::filesystem::path PhotoFile::descriptorPath() const {
    // Names the open descriptor through Linux's /proc file system.
    return "/proc/self/fd/" + std::to_string(fd_);
}

std::string PhotoFile::readAll() {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        fail(errno);
    }
    std::string bytes;
    // The size is a hint: a file that grows meanwhile is read to its end all the same.
    std::size_t chunk = static_cast<std::size_t>(status.st_size) + 1;
    while (append(bytes, chunk) == chunk) {
        // A chunk that came back full may mean the file grew, so it is read on in 64 KiB pieces
        // until one comes back short.
        chunk = std::size_t{1} << 16;
    }
    return bytes;
}

void replaceUserFile(const std::filesystem::path& file, std::string_view bytes) {
    try {
        replaceFileContents(file, bytes);
    } catch (const FileWriteError& error) {
        throw PhotoWriteError(error.what());
    }
}

}  // namespace corvane
