#pragma once

#include <signal.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "device/byte_order.h"

namespace corvane::device::sim {

// The logger's end of a pseudo-terminal pair. A pseudo-terminal moves bytes as fast as memory
// does, so the line paces what it sends (and the requests it receives) at the baud rate of a
// real 8N1 line: ten bit times per byte. Every wait also ends when a signal the process blocked
// arrives, so SIGTERM ends the simulator promptly.
class PtyLine {
public:
    // baudRate 0: no pacing. Throws std::runtime_error when no pseudo-terminal can be had.
    PtyLine(int baudRate, const sigset_t& waitMask);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // The path the host opens, such as /dev/pts/3.
    const std::string& hostPath() const { return hostPath_; }

    // Waits for request bytes and appends them to out; false when a signal ended the wait.
    bool receive(Bytes& out);
    // Sends bytes at the line's pace, after the time the received request took on the wire;
    // false when a signal ended the sending.
    bool send(ByteView bytes, std::size_t requestBytes);
    // Stays silent for a while; false when a signal ended the wait.
    bool pause(std::chrono::nanoseconds duration);
    // Drops the line as an unplugged logger would: the host sees a hang-up.
    void hangUp();

private:
    bool sleepUntil(std::chrono::steady_clock::time_point when);
    std::chrono::nanoseconds wireTime(std::size_t bytes) const;
    bool writeNow(ByteView bytes);

    int baudRate_;
    sigset_t waitMask_;
    int master_ = -1;
    // Held open so the line stays up between the host's sessions (a download, then an erase).
    int hostSide_ = -1;
    std::string hostPath_;
};

}  // namespace corvane::device::sim
