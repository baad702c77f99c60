#pragma once

#include <cstdint>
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
    void startWriteback();

    // Every few megabytes sent, the kernel is asked to start writing them to the disk, so that
    // the disk works while the rest is made and commit's sync waits for the last few only.
    static constexpr std::uint64_t kWritebackStep = 8 << 20;

    int fd_;
    int error_ = 0;
    std::vector<char> buffer_;
    std::uint64_t sent_ = 0;
    std::uint64_t writebackFrom_ = 0;
};

}  // namespace corvane
