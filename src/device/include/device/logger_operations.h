#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/fix_conversion.h"
#include "device/link_options.h"
#include "device/messages.h"
#include "device/serial_port.h"

namespace corvane::device {

// The name of the log file a download leaves in its folder.
inline constexpr const char* kDownloadFileName = "gps_log.nav";

// A line with a logger that has answered the handshake.
struct ConnectedLogger {
    std::unique_ptr<SerialPort> port;
    LoggerIdent ident;
};

// Opens the named port and shakes hands; with an empty name, tries the ports the system lists.
ConnectedLogger connectLogger(const std::string& portName, const LinkOptions& options,
                              CancelFlag cancel);
// Tries each candidate port name in turn, once each, and keeps the first that answers. Throws
// DeviceError("no logger answered on any port") when none does, naming a permission problem if
// one kept a port closed.
ConnectedLogger findLogger(const std::vector<std::string>& candidates, const LinkOptions& options,
                           CancelFlag cancel);

struct DownloadRequest {
    std::string port;  // empty: find the logger
    LogLineForm form;
    std::filesystem::path folder;  // where gps_log.nav is written
    LinkOptions options;
    ProgressCallback progress;
    CancelFlag cancel = nullptr;
};

// Reads the logger's whole memory and replaces folder/gps_log.nav with it, only once every fix
// arrived and matched the logger's checksum. Returns the number of fixes written. A logger that
// holds no fixes is an error: an empty download must not wipe the log on the computer.
std::size_t downloadLog(const DownloadRequest& request);

// Erases the memory of the logger on the named port (empty: find it).
void eraseLog(const std::string& portName, const LinkOptions& options, CancelFlag cancel);

}  // namespace corvane::device
