#include "device/link_options.h"

#include "device/frame.h"

namespace corvane::device {

std::chrono::milliseconds answerDeadline(int baudRate, std::chrono::milliseconds silence) {
    constexpr std::int64_t kBitsPerByte = 10;  // 8N1: start bit, 8 data bits, stop bit
    constexpr std::int64_t kLargestFrameBits = (kMaxPayloadSize + kFrameOverhead) * kBitsPerByte;
    const std::int64_t baud = baudRate > 0 ? baudRate : 1;
    // Rounded up: the deadline must never be shorter than the wire time it stands for.
    const std::chrono::milliseconds largestFrame((kLargestFrameBits * 1000 + baud - 1) / baud);
    return silence + 2 * largestFrame;
}

}  // namespace corvane::device
