#pragma once

#include <cstddef>
#include <optional>

#include "device/frame.h"

namespace corvane::device {

// Turns the bytes a line delivers, in pieces of any size, into frames. Bytes before a sync pair
// are line noise and are skipped. A frame that fails its checksum or announces an impossible length
// is reported, and the search for the next frame resumes one byte after its sync pair, so a real
// frame hidden behind a false start is still found.
class FrameParser {
public:
    enum class Outcome { Frame, BadChecksum, Oversized };
    struct Event {
        Outcome outcome;
        Frame frame;  // only for Outcome::Frame
    };

    void feed(ByteView bytes);
    // The next complete frame or fault, or nothing until more bytes arrive.
    std::optional<Event> next();
    // Forgets every buffered byte (before a request is repeated).
    void reset();
    std::size_t buffered() const { return buffer_.size() - start_; }
    // Noise bytes skipped while searching for a sync pair, since construction.
    std::size_t skippedBytes() const { return skipped_; }

private:
    void skipToSync();
    void compact();

    Bytes buffer_;
    std::size_t start_ = 0;
    std::size_t skipped_ = 0;
};

}  // namespace corvane::device
