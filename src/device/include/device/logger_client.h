#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/fix_record.h"
#include "device/frame_parser.h"
#include "device/link_options.h"
#include "device/messages.h"
#include "device/serial_port.h"

namespace corvane::device {

// The host's side of the logger protocol over an open line: each request is answered by one
// frame; an answer that arrives corrupted, malformed or not at all is asked for again, up to
// options.retries more times.
class LoggerClient {
public:
    LoggerClient(SerialPort& port, const LinkOptions& options, CancelFlag cancel);

    // Asks the logger who it is. Throws DeviceError when nothing that speaks the protocol answers.
    LoggerIdent identify();
    // Reads the whole memory the ident describes, chunk by chunk, and checks it against the
    // memory checksum. Throws DeviceError naming the chunk that could not be read.
    std::vector<FixRecord> readMemory(const LoggerIdent& ident, const ProgressCallback& progress);
    // Erases the logger's memory; throws DeviceError when the logger refuses.
    void erase();

private:
    // Decodes an answer frame; returns false for a frame that answers some earlier request (it
    // arrived late, after that request was repeated) and throws MalformedPayload for a broken one.
    using AnswerHandler = std::function<bool(const Frame&)>;
    // Sends request and waits for the frame handler accepts; what names the request in errors.
    void transact(const Bytes& request, const AnswerHandler& handler, const std::string& what,
                  std::chrono::milliseconds timeout);
    // One try: true when handler accepted an answer, false after a timeout or a corrupt frame.
    bool awaitAnswer(const AnswerHandler& handler, std::chrono::milliseconds timeout);

    SerialPort& port_;
    LinkOptions options_;
    CancelFlag cancel_;
    FrameParser parser_;
    Bytes incoming_;
};

}  // namespace corvane::device
