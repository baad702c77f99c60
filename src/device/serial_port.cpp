/*
 * Wraps a POSIX terminal device as a raw 8-bit line for the logger protocol. The constructor opens
 * it non-blocking, checks that it is a tty, saves its settings and applies raw mode at one of a
 * fixed set of baud rates. The destructor restores the saved settings and closes the device. All
 * waiting goes through waitFor, which polls in slices of at most 50 ms so the cancel flag is
 * noticed quickly. write and read build their timeouts on waitFor and report a dead line as
 * LinkLost.
 */
#include "device/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/device_error.h"

namespace corvane::device {

namespace {

using Clock = std::chrono::steady_clock;
// The longest single poll, so a cancel is seen within about 50 ms.
constexpr std::chrono::milliseconds kCancelPollSlice{50};

// Only these rates are accepted. Any other rate throws before the device is opened.
speed_t speedConstant(int baudRate) {
    switch (baudRate) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 921600:
            return B921600;
        default:
            throw DeviceError("unsupported baud rate " + std::to_string(baudRate));
    }
}

// Permission errors get their own type, which findLogger reports during a port search.
[[noreturn]] void throwOpenFailure(const std::string& path, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            // Serial ports belong to the dialout group, and a new group membership only counts
            // from the next login on.
            throw PortPermissionDenied("permission denied on " + path +
                                       ": add yourself to the dialout group (sudo adduser $USER "
                                       "dialout), then log out and in again");
        // The node is missing or has no device behind it.
        case ENOENT:
        case ENODEV:
        case ENXIO:
            throw DeviceError("no serial port " + path);
        case EBUSY:
            throw DeviceError(path + " is busy: another program is using it");
        default:
            throw DeviceError("cannot open " + path + ": " + std::strerror(error));
    }
}

// A null flag means the operation cannot be cancelled.
bool cancelled(CancelFlag cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

}  // namespace

// A bare name such as "ttyUSB0" becomes "/dev/ttyUSB0". Any name containing a slash is used as
// given.
std::string portPath(const std::string& name) {
    if (name.empty()) {
        throw DeviceError("no port given");
    }
    return name.find('/') == std::string::npos ? "/dev/" + name : name;
}

SerialPort::SerialPort(const std::string& path, int baudRate) : path_(path) {
    const speed_t speed = speedConstant(baudRate);
    // Non-blocking, so that neither a modem line waiting for carrier nor a FIFO given by mistake
    // can hang the open; every later wait goes through poll.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throwOpenFailure(path, errno);
    }
    // tcgetattr also fills saved_, which the destructor restores. The descriptor is closed by hand
    // because a throwing constructor runs no destructor.
    if (!::isatty(fd_) || ::tcgetattr(fd_, &saved_) != 0) {
        ::close(fd_);
        throw DeviceError(path + " is not a serial port");
    }
    // Raw mode: no echo, no line editing, no character translation.
    termios raw = saved_;
    ::cfmakeraw(&raw);
    // CLOCAL ignores the modem control lines, and CREAD turns the receiver on.
    raw.c_cflag |= CLOCAL | CREAD;
    // One stop bit and no hardware flow control.
    raw.c_cflag &= ~(CSTOPB | CRTSCTS);
    // With both values at zero, read returns at once with whatever is buffered, and all waiting is
    // left to poll.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (::cfsetispeed(&raw, speed) != 0 || ::cfsetospeed(&raw, speed) != 0 ||
        ::tcsetattr(fd_, TCSANOW, &raw) != 0) {
        // errno is saved before close can overwrite it.
        const int error = errno;
        ::close(fd_);
        throw DeviceError("cannot configure " + path + ": " + std::strerror(error));
    }
    ::tcflush(fd_, TCIOFLUSH);
}

// Puts the terminal back the way the constructor found it.
SerialPort::~SerialPort() {
    ::tcsetattr(fd_, TCSANOW, &saved_);
    ::close(fd_);
}

// Returns true once poll reports a requested event, a hangup or an error, and false once the
// deadline passes. It checks for a cancel before each slice.
bool SerialPort::waitFor(short events, std::chrono::milliseconds timeout, CancelFlag cancel) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cancelled(cancel)) {
            throw Cancelled();
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A zero time left still gets one immediate poll. Only a deadline already passed returns
        // false.
        if (left.count() < 0) {
            return false;
        }
        pollfd entry{fd_, events, 0};
        const int ready =
            ::poll(&entry, 1, static_cast<int>(std::min(left, kCancelPollSlice).count()));
        // EINTR only restarts the loop with the time left.
        if (ready < 0 && errno != EINTR) {
            throw LinkLost("lost " + path_ + ": " + std::strerror(errno));
        }
        if (ready > 0) {
            // Hangup and error count as ready, so the following read or write meets the failure at
            // once instead of waiting out the timeout.
            if ((entry.revents & (events | POLLHUP | POLLERR | POLLNVAL)) != 0) {
                return true;
            }
        }
    }
}

// The timeout applies to each wait, not the whole write, so every partial write restarts it.
void SerialPort::write(ByteView bytes, std::chrono::milliseconds timeout, CancelFlag cancel) {
    while (!bytes.empty()) {
        if (!waitFor(POLLOUT, timeout, cancel)) {
            throw DeviceError("the logger on " + path_ + " does not take data");
        }
        // The call may take fewer bytes than offered. The rest stays in bytes and goes around the
        // loop again.
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            throw LinkLost("the logger on " + path_ + " hung up");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

// Appends at most 4096 bytes from a single successful read and returns their count. A return of 0
// means nothing arrived before the deadline.
std::size_t SerialPort::read(Bytes& out, std::chrono::milliseconds timeout, CancelFlag cancel) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Negative time left is clamped to zero, so after a spurious wakeup the last wait is a
        // single immediate check.
        if (!waitFor(POLLIN, std::max(left, std::chrono::milliseconds(0)), cancel)) {
            return 0;
        }
        std::uint8_t buffer[4096];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        // A terminal whose other end has gone reads as end of file or EIO.
        if (got <= 0) {
            throw LinkLost("the logger on " + path_ + " hung up");
        }
        out.insert(out.end(), buffer, buffer + got);
        return static_cast<std::size_t>(got);
    }
}

// Drops bytes that were received but not yet read.
void SerialPort::discardInput() {
    ::tcflush(fd_, TCIFLUSH);
}

}  // namespace corvane::device
