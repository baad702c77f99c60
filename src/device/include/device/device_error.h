#pragma once

#include <stdexcept>

namespace corvane::device {

// A download or erase that failed; what() is the text users see.
struct DeviceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The line went away under us (the logger was unplugged or hung up): retrying cannot help.
struct LinkLost : DeviceError {
    using DeviceError::DeviceError;
};

// The port exists but the user may not open it.
struct PortPermissionDenied : DeviceError {
    using DeviceError::DeviceError;
};

// The line kept talking but nothing on it answered within the deadline: something other than a
// logger sits on the port, or the logger is stuck. what() says which.
struct NotAnswering : DeviceError {
    using DeviceError::DeviceError;
};

// The caller asked the running call to stop.
struct Cancelled : DeviceError {
    Cancelled() : DeviceError("cancelled") {}
};

}  // namespace corvane::device
