#pragma once

#include <streambuf>
#include <string_view>
#include <vector>

#include "fileio/safe_replace.h"

namespace corvane {

// Writes all of bytes to fd, retrying after signals and short writes; 0 or the errno of the
// failure.
int writeAll(int fd, std::string_view bytes);

// A stream buffer over a descriptor that remembers the first write error, so that the message can
// say why (disk full, quota) rather than only that the stream failed.
class SafeReplace::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd);
    ~Buffer() override;

    // The first error of the buffer's life, or 0.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool drain();
    bool send(const char* data, std::size_t size);

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
};

}  // namespace corvane
