#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "device/byte_order.h"
#include "device/link_options.h"

namespace corvane::device {

// A port name as users give it: "ttyUSB0" means /dev/ttyUSB0; a name with a slash is a path
// (a pseudo-terminal such as /dev/pts/3). Throws DeviceError for an empty name.
std::string portPath(const std::string& name);

// A serial line opened raw (8N1, no flow control, no echo) at a given speed. The line's earlier
// settings come back when the object goes.
class SerialPort {
public:
    // Throws DeviceError with a message that says what to do (permissions, missing device).
    SerialPort(const std::string& path, int baudRate);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& path() const { return path_; }

    void write(ByteView bytes, std::chrono::milliseconds timeout, CancelFlag cancel);
    // Waits up to timeout for bytes and appends what arrived to out; returns how many (0 when the
    // line stayed silent). Throws LinkLost when the other end hangs up, Cancelled when asked.
    std::size_t read(Bytes& out, std::chrono::milliseconds timeout, CancelFlag cancel);
    // Drops whatever the line has received and not yet been read.
    void discardInput();

private:
    // Waits for events on the line in short slices so that a cancel is seen promptly.
    bool waitFor(short events, std::chrono::milliseconds timeout, CancelFlag cancel);

    std::string path_;
    int fd_ = -1;
    termios saved_{};
};

}  // namespace corvane::device
