/*
 * Gives the simulator the master side of a pseudo-terminal, opened non-blocking, and holds the
 * slave open, set raw. receive, writeNow and sleepUntil all wait in ppoll with waitMask_, so a
 * termination signal blocked elsewhere arrives only during a wait and turns into a false return.
 * send paces output in slices timed by wireTime, measured from a start point after the request's
 * own transfer time. hangUp closes both descriptors and is safe to call twice.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace corvane::device::sim {

namespace {

using Clock = std::chrono::steady_clock;

// At 115200 baud one slice takes 64 × 10 × 1e9 / 115200 ≈ 5555555 ns.
constexpr std::size_t kPacingSlice = 64;
constexpr int kBitsPerByte = 10;  // start bit, 8 data bits, stop bit

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Splits a duration for ppoll: 1.5 s becomes {1, 500000000}.
timespec toTimespec(std::chrono::nanoseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

}  // namespace

PtyLine::PtyLine(int baudRate, const sigset_t& waitMask)
    : baudRate_(baudRate), waitMask_(waitMask) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw systemError("cannot open a pseudo-terminal");
    }
    // ptsname returns a shared static buffer, so it is copied at once.
    hostPath_ = ::ptsname(master_);
    hostSide_ = ::open(hostPath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (hostSide_ < 0) {
        throw systemError("cannot open " + hostPath_);
    }
    // Raw before the host arrives: an echoing line would bounce our answers back to us.
    termios raw{};
    ::tcgetattr(hostSide_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(hostSide_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyLine::~PtyLine() {
    hangUp();
}

void PtyLine::hangUp() {
    if (hostSide_ >= 0) {
        ::close(hostSide_);
        hostSide_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

// Whole nanoseconds, truncated: 10 bytes at 115200 baud give 868055.
std::chrono::nanoseconds PtyLine::wireTime(std::size_t bytes) const {
    if (baudRate_ <= 0) {
        return std::chrono::nanoseconds(0);
    }
    return std::chrono::nanoseconds(static_cast<std::int64_t>(bytes) * kBitsPerByte *
                                    1'000'000'000LL / baudRate_);
}

// The loop recomputes the time left after every early return. Only EINTR ends it early; any other
// ppoll result just loops again.
bool PtyLine::sleepUntil(Clock::time_point when) {
    for (;;) {
        const auto left = when - Clock::now();
        if (left <= Clock::duration::zero()) {
            return true;
        }
        const timespec timeout = toTimespec(left);
        if (::ppoll(nullptr, 0, &timeout, &waitMask_) < 0 && errno == EINTR) {
            return false;
        }
    }
}

bool PtyLine::pause(std::chrono::nanoseconds duration) {
    return sleepUntil(Clock::now() + duration);
}

bool PtyLine::receive(Bytes& out) {
    for (;;) {
        pollfd entry{master_, POLLIN, 0};
        // There is no timeout: this waits until the host writes or a signal arrives.
        if (::ppoll(&entry, 1, nullptr, &waitMask_) < 0) {
            if (errno == EINTR) {
                return false;
            }
            throw systemError("cannot wait for the host");
        }
        std::uint8_t buffer[4096];
        // The master is non-blocking, so EAGAIN or a zero-byte read goes back to waiting.
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) {
            out.insert(out.end(), buffer, buffer + got);
            return true;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            throw systemError("cannot read from the host");
        }
    }
}

bool PtyLine::writeNow(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            // A partial write drops the written prefix and writes the rest.
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            throw systemError("cannot write to the host");
        }
        // The host has not read what we sent: wait, as a real logger's UART would.
        pollfd entry{master_, POLLOUT, 0};
        // Any ppoll failure other than EINTR retries the write.
        if (::ppoll(&entry, 1, nullptr, &waitMask_) < 0 && errno == EINTR) {
            return false;
        }
    }
    return true;
}

// With an 8-byte request at 115200 baud, start is now + 694444 ns. For a 100-byte reply, the first
// 64 bytes go at start + 5555555 ns and the last 36 at start + 8680555 ns.
bool PtyLine::send(ByteView bytes, std::size_t requestBytes) {
    // Each slice is handed over when its last byte would have crossed a real line.
    if (baudRate_ <= 0) {
        return writeNow(bytes);
    }
    const Clock::time_point start = Clock::now() + wireTime(requestBytes);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const std::size_t slice = std::min(kPacingSlice, bytes.size() - sent);
        if (!sleepUntil(start + wireTime(sent + slice)) || !writeNow(bytes.subspan(sent, slice))) {
            return false;
        }
        sent += slice;
    }
    return true;
}

}  // namespace corvane::device::sim
