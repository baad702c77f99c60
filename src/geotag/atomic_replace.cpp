#include "atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "geotag/gps_tag_writer.h"

namespace corvane {

namespace {

[[noreturn]] void throwCannotCreate(const std::filesystem::path& file, int error) {
    throw PhotoWriteError("Cannot create file \"" + file.string() + "\". " + std::strerror(error));
}

// Owns a temporary file until it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside) {
        const std::filesystem::path folder =
            beside.has_parent_path() ? beside.parent_path() : std::filesystem::path(".");
        name_ = (folder / ".corvane-XXXXXX").string();
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        openError_ = fd_ < 0 ? errno : 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (openError_ == 0 && !renamed_) {
            ::unlink(name_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Each returns 0 on success, else the errno of the failing call.
    int open() const { return openError_; }
    int write(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return 0;
    }
    int setMode(mode_t mode) const { return ::fchmod(fd_, mode) == 0 ? 0 : errno; }
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    int renameTo(const std::filesystem::path& target) {
        if (::rename(name_.c_str(), target.c_str()) != 0) {
            return errno;
        }
        renamed_ = true;
        return 0;
    }

private:
    std::string name_;
    int fd_ = -1;
    int openError_ = 0;
    bool renamed_ = false;
};

}  // namespace

void replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code resolveError;
    const std::filesystem::path target = std::filesystem::is_symlink(file, resolveError)
                                             ? std::filesystem::canonical(file, resolveError)
                                             : file;
    if (resolveError) {
        throwCannotCreate(file, resolveError.value());
    }
    // The rename needs only the folder's permission; asking for the file's own keeps a read-only
    // photo read-only.
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) {
        throwCannotCreate(file, errno);
    }
    struct stat status {};
    const int statResult = ::fstat(probe, &status);
    const int statError = errno;
    ::close(probe);
    if (statResult != 0) {
        throwCannotCreate(file, statError);
    }

    const auto check = [&file](int error) {
        if (error != 0) {
            throwCannotCreate(file, error);
        }
    };
    TemporaryFile temporary(target);
    check(temporary.open());
    check(temporary.write(bytes));
    check(temporary.setMode(status.st_mode & 07777));
    check(temporary.close());
    check(temporary.renameTo(target));
}

}  // namespace corvane
