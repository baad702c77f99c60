#include "fileio/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "file_buffer.h"
#include "fileio/pending_temporaries.h"

namespace corvane {

namespace {

// A chain of links longer than this is taken for a loop, as the system does.
constexpr int kMostLinksFollowed = 40;

std::filesystem::path folderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The file a chain of symbolic links ends at; the path itself when it is no link. The last one
// may not exist yet: writing through a dangling link creates the file it names.
std::filesystem::path followLinks(const std::filesystem::path& path, int& error) {
    std::filesystem::path current = path;
    for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
        std::error_code status;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, status))) {
            return current;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(current, status);
        if (status) {
            error = status.value();
            return {};
        }
        current = next.is_absolute() ? next : folderOf(current) / next;
    }
    error = ELOOP;
    return {};
}

// Hidden, and marked as ours so that nobody takes a leftover for a user's file.
std::string temporaryName(const std::filesystem::path& destination) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix.push_back(kLetters[random() % kLetters.size()]);
    }
    // Part of the name says what the file is for; all of it could pass the longest name allowed.
    return "." + destination.filename().string().substr(0, 64) + ".corvane-" + suffix + ".tmp";
}

bool lacksUnnamedTemporaries(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

FileWriteError::FileWriteError(const std::filesystem::path& file, int error)
    : std::runtime_error("Cannot create file \"" + file.string() + "\". " + std::strerror(error)) {}

SafeReplace::SafeReplace(std::filesystem::path target) : target_(std::move(target)) {
    int error = 0;
    destination_ = followLinks(target_, error);
    if (error != 0) {
        fail(error);
    }
    struct stat existing {};
    const bool replacing = ::stat(destination_.c_str(), &existing) == 0;
    if (replacing) {
        if (S_ISDIR(existing.st_mode)) {
            fail(EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe is no file to replace: the rename would take its name away.
            fail(EINVAL);
        }
        if (::access(destination_.c_str(), W_OK) != 0) {
            fail(errno);
        }
    }
    folderFd_ = ::open(folderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) {
        fail(errno);
    }
    // 0666 lets the umask decide, as for any file the user creates.
    fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && lacksUnnamedTemporaries(errno)) {
        do {
            namedTemporary_ = temporaryName(destination_);
            fd_ = ::openat(folderFd_, namedTemporary_.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EEXIST);
        if (fd_ >= 0) {
            registerPendingTemporary((folderOf(destination_) / namedTemporary_).c_str());
        }
    }
    if (fd_ < 0) {
        const int openError = errno;
        namedTemporary_.clear();
        discard();
        fail(openError);
    }
    if (replacing) {
        // Replacing a file should change neither who may read it nor whose it is. Only root may
        // give a file away; for anybody else the owner is already theirs.
        ::fchmod(fd_, existing.st_mode & 07777);
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd_, existing.st_uid, existing.st_gid);
        }
    }
}

SafeReplace::~SafeReplace() {
    if (!committed_) {
        discard();
    }
}

void SafeReplace::discard() noexcept {
    stream_.reset();
    buffer_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!namedTemporary_.empty()) {
        ::unlinkat(folderFd_, namedTemporary_.c_str(), 0);
        unregisterPendingTemporary((folderOf(destination_) / namedTemporary_).c_str());
        namedTemporary_.clear();
    }
    if (folderFd_ >= 0) {
        ::close(folderFd_);
        folderFd_ = -1;
    }
}

void SafeReplace::fail(int error) const {
    throw FileWriteError(target_, error);
}

void SafeReplace::write(std::string_view bytes) {
    if (const int error = writeAll(fd_, bytes); error != 0) {
        fail(error);
    }
}

std::ostream& SafeReplace::stream() {
    if (!stream_) {
        buffer_ = std::make_unique<Buffer>(fd_);
        stream_ = std::make_unique<std::ostream>(buffer_.get());
    }
    return *stream_;
}

void SafeReplace::commit() {
    if (stream_) {
        stream_->flush();
        if (const int error = buffer_->error(); error != 0) {
            fail(error);
        }
        if (stream_->bad()) {
            fail(EIO);
        }
    }
    // The data first: a rename that reaches the disk before its data leaves an empty file after
    // a power cut.
    if (::fsync(fd_) != 0) {
        fail(errno);
    }
    if (namedTemporary_.empty()) {
        // An unnamed file needs a name in the folder before it can take the target's.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        std::string name;
        int linked = -1;
        do {
            name = temporaryName(destination_);
            linked = ::linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) {
                // Without /proc: the direct form, which older kernels allow only to privileged
                // processes.
                linked = ::linkat(fd_, "", folderFd_, name.c_str(), AT_EMPTY_PATH);
            }
        } while (linked != 0 && errno == EEXIST);
        if (linked != 0) {
            fail(errno);
        }
        namedTemporary_ = name;
        registerPendingTemporary((folderOf(destination_) / namedTemporary_).c_str());
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        fail(errno);
    }
    if (::renameat(folderFd_, namedTemporary_.c_str(), folderFd_,
                   destination_.filename().c_str()) != 0) {
        fail(errno);
    }
    unregisterPendingTemporary((folderOf(destination_) / namedTemporary_).c_str());
    namedTemporary_.clear();
    committed_ = true;
    // Then the folder, so that the new name itself survives a power cut. File systems that
    // cannot sync a folder say EINVAL: their rename is as durable as it gets.
    const int synced = ::fsync(folderFd_);
    const int syncError = errno;
    ::close(folderFd_);
    folderFd_ = -1;
    if (synced != 0 && syncError != EINVAL) {
        throw FileWriteError(target_, syncError);
    }
}

void replaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
    SafeReplace file(target);
    file.write(bytes);
    file.commit();
}

}  // namespace corvane
