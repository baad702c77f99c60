#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace corvane::device {

struct LinkOptions {
    int baudRate = 115200;
    // Longest silence accepted while an answer is due; a real logger answers within milliseconds.
    std::chrono::milliseconds timeout{1000};
    // Repetitions of a request after its first try, before the transfer is given up.
    int retries = 3;
};

// Fixes received so far and fixes the logger holds.
using ProgressCallback = std::function<void(std::uint64_t received, std::uint64_t held)>;

// Set by another thread to stop a running call; null when the caller never cancels.
using CancelFlag = const std::atomic<bool>*;

}  // namespace corvane::device
