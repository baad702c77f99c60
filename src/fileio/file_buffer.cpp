#include "file_buffer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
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

// Large enough that a big export costs few system calls.
SafeReplace::Buffer::Buffer(int fd) : fd_(fd), buffer_(1 << 18) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

SafeReplace::Buffer::~Buffer() = default;

SafeReplace::Buffer::int_type SafeReplace::Buffer::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize SafeReplace::Buffer::xsputn(const char* data, std::streamsize count) {
    if (count > epptr() - pptr()) {
        // Larger than what is left: send the buffer, then the block itself.
        if (!drain() || !send(data, static_cast<std::size_t>(count))) {
            return 0;
        }
        return count;
    }
    std::memcpy(pptr(), data, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
}

int SafeReplace::Buffer::sync() {
    return drain() ? 0 : -1;
}

bool SafeReplace::Buffer::drain() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return send(buffer_.data(), pending);
}

bool SafeReplace::Buffer::send(const char* data, std::size_t size) {
    if (error_ == 0) {
        error_ = writeAll(fd_, std::string_view(data, size));
    }
    if (error_ == 0) {
        sent_ += size;
        if (sent_ - writebackFrom_ >= kWritebackStep) {
            startWriteback();
        }
    }
    return error_ == 0;
}

void SafeReplace::Buffer::startWriteback() {
    // Only a hint, whose failure changes nothing: commit's fsync is what makes the data durable,
    // and it reports any error.
    ::sync_file_range(fd_, static_cast<off64_t>(writebackFrom_),
                      static_cast<off64_t>(sent_ - writebackFrom_), SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = sent_;
}

}  // namespace corvane
