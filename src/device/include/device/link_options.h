#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace corvane::device {

struct LinkOptions {
    int baudRate = 115200;
    // Longest silence accepted while an answer is due; a real logger answers within milliseconds.
    std::chrono::milliseconds timeout{1000};
    // Longest wait for one answer however busy the line is, so that a port that talks without
    // answering (another device streaming text, a logger stuck on one chunk) cannot hold a call
    // forever. Unset: answerDeadline() derives it from the line's speed and the timeout.
    std::optional<std::chrono::milliseconds> deadline;
    // Repetitions of a request after its first try, before the transfer is given up.
    int retries = 3;
};

// The overall wait for one answer whose silence timeout is silence: an answer starts within the
// silence timeout and then needs at most the wire time of the largest frame the protocol allows;
// one more such frame is allowed for a late answer to the previous try that may still be on its
// way. At 115200 baud a largest frame takes 712 ms, so the default is 1000 + 2 x 712 = 2424 ms.
std::chrono::milliseconds answerDeadline(int baudRate, std::chrono::milliseconds silence);

// Fixes received so far and fixes the logger holds.
using ProgressCallback = std::function<void(std::uint64_t received, std::uint64_t held)>;

// Set by another thread to stop a running call; null when the caller never cancels.
using CancelFlag = const std::atomic<bool>*;

}  // namespace corvane::device
