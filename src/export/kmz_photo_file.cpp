/*
 * Opens a photo for reading only when its name leads, without symbolic links, to a regular file,
 * and tells whether that file starts as a JPEG. The constructor checks the name with lstat, opens
 * it without following links, then compares the descriptor's device and inode with the name's, so
 * a file swapped in between is refused. The identity it records lets isUnchanged tell whether the
 * open file has changed since. Every refusal throws PhotoRefused with a reason text.
 */
#include "export/kmz_photo_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace corvane {

namespace {

std::int64_t nanosecondsOf(const timespec& moment) {
    return static_cast<std::int64_t>(moment.tv_sec) * 1'000'000'000 + moment.tv_nsec;
}

PhotoIdentity identityOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, static_cast<std::uint64_t>(status.st_size),
            nanosecondsOf(status.st_mtim), nanosecondsOf(status.st_ctim)};
}

[[noreturn]] void refuseForError(int error) {
    // ELOOP comes both from O_NOFOLLOW meeting a link and from the lstat check below, so both read
    // as the same reason.
    throw PhotoRefused(error == ELOOP ? "it is a symbolic link" : std::strerror(error));
}

// Markers that may open a JPEG's first segment: frames (SOFn, DHT, DAC), tables, restart
// interval, application data and comments.
bool opensFirstSegment(unsigned char marker) {
    return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDB && marker <= 0xEF) ||
           marker == 0xFE;
}

constexpr std::size_t kJpegStartSize = 6;

bool fileStartsAsJpeg(int fd, std::uint64_t size) {
    std::array<char, kJpegStartSize> start{};
    ssize_t got = -1;
    do {
        // Reads from offset 0 without moving the file position and retries only after a signal; a
        // short read counts as not a JPEG.
        got = ::pread(fd, start.data(), start.size(), 0);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(start.size()) &&
           startsAsJpeg(std::string_view(start.data(), start.size()), size);
}

}  // namespace

bool startsAsJpeg(std::string_view bytes, std::uint64_t size) {
    if (bytes.size() < kJpegStartSize) {
        return false;
    }
    const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // The segment's length counts its two length bytes and must end inside the file.
    const unsigned length = byte(4) << 8 | byte(5);
    // For example FF D8 FF E0 00 10 in a 1000-byte file passes: the length is 16 and 4 + 16 = 20
    // fits, while the same bytes in a 10-byte file fail.
    return byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF && opensFirstSegment(byte(3)) &&
           length >= 2 && 4 + length <= size;
}

std::filesystem::path photoPathOf(std::string_view folder, std::string_view fileName) {
    // Refusing separators, NUL and the dot names keeps the result inside the folder: "a/b.jpg" and
    // ".." both fail.
    const bool plainName =
        fileName != "." && fileName != ".." &&
        fileName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    if (!plainName) {
        throw PhotoRefused("its file name is not a plain file name");
    }
    if (folder.find('\0') != std::string_view::npos ||
        !std::filesystem::path(folder).is_absolute()) {
        throw PhotoRefused("its folder is not a full path");
    }
    return std::filesystem::path(folder) / std::filesystem::path(fileName);
}

KmzPhotoFile::KmzPhotoFile(const std::filesystem::path& path, Content content) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) {
        refuseForError(errno);
    }
    if (S_ISLNK(named.st_mode)) {
        refuseForError(ELOOP);
    }
    if (!S_ISREG(named.st_mode)) {
        throw PhotoRefused("it is not a regular file");
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO replaces the file after lstat.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        refuseForError(errno);
    }
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        ::close(fd_);
        throw PhotoRefused("it was replaced while it was opened");
    }
    identity_ = identityOf(opened);
    jpeg_ = fileStartsAsJpeg(fd_, identity_.size);
    if (!jpeg_ && content == Content::Jpeg) {
        ::close(fd_);
        throw PhotoRefused("it is not a JPEG image");
    }
}

std::filesystem::path KmzPhotoFile::descriptorPath() const {
    // Names the open descriptor through /proc, so whatever reads this path gets the file checked
    // here, not whatever the name points to now.
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool KmzPhotoFile::isUnchanged() const {
    struct stat now {};
    return ::fstat(fd_, &now) == 0 && identityOf(now) == identity_;
}

KmzPhotoFile::~KmzPhotoFile() {
    ::close(fd_);
}

}  // namespace corvane
