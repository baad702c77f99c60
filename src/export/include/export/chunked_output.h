#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace corvane {

// Collects text and hands it to a stream in large blocks: a million fixes make tens of millions of
// small pieces, and passing each through the stream's sentry would cost more than building them.
class ChunkedOutput {
public:
    explicit ChunkedOutput(std::ostream& out) : out_(out) {}
    ChunkedOutput(const ChunkedOutput&) = delete;
    ChunkedOutput& operator=(const ChunkedOutput&) = delete;

    void append(std::string_view text) {
        if (text.size() >= kBlockSize) {
            passOnDirectly(text);  // a block of its own: no need to copy it first
            return;
        }
        buffer_.append(text);
    }
    void append(char c) { buffer_.push_back(c); }
    void append(std::size_t count, char c) { buffer_.append(count, c); }
    // The text collected so far, for writers that build their output in place.
    std::string& buffer() { return buffer_; }
    // Passes the collected text on once enough has gathered; call between records.
    void passOnIfFull() {
        if (buffer_.size() >= kBlockSize) {
            passOn();
        }
    }
    // Passes everything collected on and flushes the stream.
    void flush();

private:
    void passOn();
    void passOnDirectly(std::string_view text);

    static constexpr std::size_t kBlockSize = 1 << 16;
    std::ostream& out_;
    std::string buffer_;
};

}  // namespace corvane
