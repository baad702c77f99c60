#include "file_buffer.h"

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
    return error_ == 0;
}

}  // namespace corvane
