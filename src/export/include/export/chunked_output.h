#pragma once

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace corvane {

// Collects text and hands it to a stream in large blocks: a million fixes make tens of millions of
// small pieces, and passing each through the stream's sentry would cost more than building them.
// Short pieces gather first in a small area of their own, copied in without a call for every one
// (a string's append is a call into the library, for a piece of a byte or two as for a kilobyte),
// and join the block a few hundred bytes at a time.
class ChunkedOutput {
public:
    explicit ChunkedOutput(std::ostream& out) : out_(&out) {}
    // Collects into collected and never passes anything on: for records written apart, which
    // the caller adds to a document later. Writing into the caller's string spares a copy.
    explicit ChunkedOutput(std::string& collected) : buffer_(collected) {}
    ChunkedOutput(const ChunkedOutput&) = delete;
    ChunkedOutput& operator=(const ChunkedOutput&) = delete;

    void append(std::string_view text) {
        if (text.size() <= kPendingSize - pendingSize_) {
            std::memcpy(pending_ + pendingSize_, text.data(), text.size());
            pendingSize_ += text.size();
            return;
        }
        appendLong(text);
    }
    void append(char c) {
        if (pendingSize_ == kPendingSize) {
            joinPending();
        }
        pending_[pendingSize_++] = c;
    }
    void append(std::size_t count, char c) {
        if (count <= kPendingSize - pendingSize_) {
            std::memset(pending_ + pendingSize_, c, count);
            pendingSize_ += count;
            return;
        }
        joinPending();
        buffer_.append(count, c);
    }
    // The text collected so far, for writers that build their output in place; valid until the
    // next call of any other member.
    std::string& buffer() {
        joinPending();
        return buffer_;
    }
    // Passes the collected text on once enough has gathered; call between records.
    void passOnIfFull() {
        if (out_ != nullptr && buffer_.size() + pendingSize_ >= kBlockSize) {
            joinPending();
            passOn();
        }
    }
    // Passes everything collected on and flushes the stream; only joins the pieces when
    // collecting.
    void flush();

private:
    void joinPending() {
        buffer_.append(pending_, pendingSize_);
        pendingSize_ = 0;
    }
    void appendLong(std::string_view text);
    void passOn();

    static constexpr std::size_t kBlockSize = 1 << 16;
    static constexpr std::size_t kPendingSize = 512;
    std::ostream* out_ = nullptr;
    std::string own_;
    std::string& buffer_ = own_;
    std::size_t pendingSize_ = 0;
    char pending_[kPendingSize];
};

}  // namespace corvane
