/*
 * Buffers incoming bytes and cuts frames out of them. feed appends, and next scans from start_ to
 * a sync pair, checks the length and CRC, and advances start_ past what it consumed. Consumed
 * bytes stay in buffer_ until compact drops them, so start_ indexes the first unread byte.
 */
#include "device/frame_parser.h"

#include <algorithm>

#include "device/checksum.h"

namespace corvane::device {

void FrameParser::feed(ByteView bytes) {
    compact();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FrameParser::reset() {
    buffer_.clear();
    start_ = 0;
}

void FrameParser::compact() {
    // Moving the unread tail only once half the buffer is consumed keeps feeding linear.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

void FrameParser::skipToSync() {
    std::size_t at = start_;
    while (at < buffer_.size()) {
        // A lone kSync0 as the last buffered byte is kept, because its partner may arrive in the
        // next feed.
        if (buffer_[at] == kSync0 && (at + 1 == buffer_.size() || buffer_[at + 1] == kSync1)) {
            break;
        }
        ++at;
    }
    skipped_ += at - start_;
    start_ = at;
}

std::optional<FrameParser::Event> FrameParser::next() {
    skipToSync();
    if (buffered() < kFrameHeaderSize) {
        return std::nullopt;
    }
    const ByteView unread = ByteView(buffer_).subspan(start_);
    const std::size_t length = unread[3] | (static_cast<std::size_t>(unread[4]) << 8);
    if (length > kMaxPayloadSize) {
        ++start_;
        return Event{Outcome::Oversized, {}};
    }
    const std::size_t total = kFrameOverhead + length;
    // With a length of 10, total is 17. Until 17 unread bytes are buffered, nothing is consumed,
    // so the whole frame is tried again after the next feed.
    if (unread.size() < total) {
        return std::nullopt;
    }
    const std::uint16_t expected = crc16(unread.subspan(2, kFrameHeaderSize - 2 + length));
    const std::uint16_t received =
        static_cast<std::uint16_t>(unread[total - 2] | (unread[total - 1] << 8));
    if (expected != received) {
        ++start_;
        return Event{Outcome::BadChecksum, {}};
    }
    Event event{Outcome::Frame, {static_cast<FrameType>(unread[2]), {}}};
    const ByteView payload = unread.subspan(kFrameHeaderSize, length);
    event.frame.payload.assign(payload.begin(), payload.end());
    start_ += total;
    return event;
}

}  // namespace corvane::device
