#include "export/atomic_output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace corvane {

// A stream buffer over a file descriptor that remembers the first write error, so the message
// can say why (disk full, quota) rather than only that the stream failed.
class AtomicOutputFile::FileBuffer : public std::streambuf {
public:
    explicit FileBuffer(int fd) : fd_(fd), buffer_(1 << 18) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    ~FileBuffer() override { closeFile(); }

    int error() const { return error_; }
    // Closes the descriptor; returns the first error of the file's whole life, or 0.
    int closeFile() {
        if (fd_ >= 0) {
            sync();
            if (::close(fd_) != 0 && error_ == 0) {
                error_ = errno;
            }
            fd_ = -1;
        }
        return error_;
    }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        if (count > epptr() - pptr()) {
            // Larger than what is left: send the buffer, then the block itself.
            if (!drain() || !writeAll(data, static_cast<std::size_t>(count))) {
                return 0;
            }
            return count;
        }
        std::memcpy(pptr(), data, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return writeAll(buffer_.data(), pending);
    }
    bool writeAll(const char* data, std::size_t size) {
        while (size > 0 && error_ == 0) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                if (errno != EINTR) {
                    error_ = errno;
                }
                continue;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

namespace {

std::filesystem::path temporarySibling(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix.push_back(kLetters[random() % kLetters.size()]);
    }
    // Part of the name is enough to tell what the file is for; all of it could pass the length a
    // file name may have once the suffix is added.
    const std::string name = target.filename().string().substr(0, 64);
    return target.parent_path() / ("." + name + "." + suffix + ".tmp");
}

}  // namespace

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target) : target_(std::move(target)) {
    int fd = -1;
    do {
        temporary_ = temporarySibling(target_);
        // 0666 lets the umask decide, as for any file the user creates.
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) {
        fail(errno);
    }
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        // Replacing a file should not change who may read it.
        ::fchmod(fd, existing.st_mode & 07777);
    }
    buffer_ = std::make_unique<FileBuffer>(fd);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

AtomicOutputFile::~AtomicOutputFile() {
    if (!committed_ && buffer_) {
        buffer_->closeFile();
        ::unlink(temporary_.c_str());
    }
}

std::ostream& AtomicOutputFile::stream() {
    return *stream_;
}

void AtomicOutputFile::fail(int error) const {
    throw std::runtime_error("Cannot write \"" + target_.string() + "\": " + std::strerror(error));
}

void AtomicOutputFile::commit() {
    stream_->flush();
    if (const int error = buffer_->closeFile(); error != 0) {
        fail(error);
    }
    if (stream_->bad()) {
        fail(EIO);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
    }
    committed_ = true;
}

}  // namespace corvane
