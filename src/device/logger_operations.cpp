/*
 * Opens serial ports, runs the logger handshake, and builds the download and erase operations on
 * top of it. connectLogger handshakes on the named port. Given an empty name, it has findLogger
 * try each listed port in turn with retries off and keep the first port that identifies itself.
 * downloadLog reads memory over that same open port and converts the fixes to text. It replaces
 * the download file only after a last cancel check, so a cancelled or failed read leaves the
 * existing file untouched. eraseLog connects the same way and asks the logger to erase.
 */
#include "device/logger_operations.h"

#include "device/device_error.h"
#include "device/logger_client.h"
#include "device/port_list.h"
#include "fileio/safe_replace.h"

namespace corvane::device {

namespace {

// The port is opened from the path portPath derives from the name. If identify throws, the
// unique_ptr in the local result closes the port again before the error propagates.
ConnectedLogger handshake(const std::string& portName, const LinkOptions& options,
                          CancelFlag cancel) {
    ConnectedLogger logger;
    logger.port = std::make_unique<SerialPort>(portPath(portName), options.baudRate);
    logger.ident = LoggerClient(*logger.port, options, cancel).identify();
    return logger;
}

// A port whose failure the user can do something about: a permission to get, another device to
// unplug. A missing or silent port is the usual case in a search and not worth telling.
bool isWorthTelling(const DeviceError& error) {
    // Only these two error types count. Any other DeviceError, including a plain one, is left out
    // of the summary.
    return dynamic_cast<const NotAnswering*>(&error) != nullptr ||
           dynamic_cast<const PortPermissionDenied*>(&error) != nullptr;
}

}  // namespace

// Returns the first candidate in list order that answers. Cancelled is rethrown at once rather
// than counted as a failed port.
ConnectedLogger findLogger(const std::vector<std::string>& candidates, const LinkOptions& options,
                           CancelFlag cancel) {
    // One try per port: a port with something else on it must not hold the search up for long.
    LinkOptions probe = options;
    probe.retries = 0;
    std::string problems;
    for (const std::string& name : candidates) {
        try {
            return handshake(name, probe, cancel);
        } catch (const Cancelled&) {
            throw;
        } catch (const DeviceError& error) {
            if (isWorthTelling(error)) {
                // Reasons are joined with "; ", so two reported ports give "first reason; second
                // reason".
                problems += (problems.empty() ? "" : "; ") + std::string(error.what());
            }
        }
    }
    // An empty list skips the loop entirely, so this check after it only picks the more telling
    // message.
    if (candidates.empty()) {
        throw DeviceError("no logger answered on any port: the system lists no serial port");
    }
    if (!problems.empty()) {
        throw DeviceError("no logger answered on any port (" + problems + ")");
    }
    throw DeviceError("no logger answered on any port");
}

ConnectedLogger connectLogger(const std::string& portName, const LinkOptions& options,
                              CancelFlag cancel) {
    // An empty name means search every port the system lists.
    if (portName.empty()) {
        return findLogger(listSerialPorts(), options, cancel);
    }
    return handshake(portName, options, cancel);
}

std::size_t downloadLog(const DownloadRequest& request) {
    ConnectedLogger logger = connectLogger(request.port, request.options, request.cancel);
    // A logger holding nothing stops here before any memory read, so the file on disk is never
    // replaced with an empty log.
    if (logger.ident.fixCount == 0) {
        throw DeviceError("the logger on " + logger.port->path() +
                          " holds no fixes; the log on the computer was kept");
    }
    // A fresh client on the port the handshake left open. It uses request.options with their own
    // retry count, not the zero retries findLogger probes with.
    LoggerClient client(*logger.port, request.options, request.cancel);
    const std::vector<FixRecord> fixes = client.readMemory(logger.ident, request.progress);
    const std::string text = toLogText(fixes, request.form);
    // This runs after the read and the conversion, so a cancel that arrives late still stops
    // before the file is touched.
    if (request.cancel != nullptr && request.cancel->load()) {
        throw Cancelled();
    }
    try {
        replaceFileContents(request.folder / kDownloadFileName, text);
    } catch (const FileWriteError& error) {
        // Rethrown as DeviceError with the same message, so callers see one error family.
        throw DeviceError(error.what());
    }
    // The count of fixes read, not bytes written.
    return fixes.size();
}

void eraseLog(const std::string& portName, const LinkOptions& options, CancelFlag cancel) {
    ConnectedLogger logger = connectLogger(portName, options, cancel);
    LoggerClient(*logger.port, options, cancel).erase();
}

}  // namespace corvane::device
