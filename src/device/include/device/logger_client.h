#pragma once

#include <chrono>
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
// options.retries more times. Every wait ends at the latest at the options' deadline, however
// busy the line is.
class LoggerClient {
public:
    LoggerClient(SerialPort& port, const LinkOptions& options, CancelFlag cancel);

    // Asks the logger who it is. Throws DeviceError when nothing that speaks the protocol answers
    // (NotAnswering when the line talks without answering).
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

    // A request, how to know its answer, and what names it in errors ("chunk 17").
    struct Exchange {
        Bytes request;
        AnswerHandler accept;
        std::string what;
        // How many times the usual waits the answer may take.
        int slowness = 1;
    };

    // How one try ended.
    enum class TryEnd { Answered, Silence, Damaged, BytesWithoutFrames, FramesWithoutAnswer };

    // Sends the request until it is answered; throws DeviceError once every try has failed.
    void transact(const Exchange& exchange);
    TryEnd awaitAnswer(const AnswerHandler& accept, std::chrono::milliseconds silence,
                       std::chrono::milliseconds deadline);
    std::string notAnswering(TryEnd end, const Exchange& exchange,
                             std::chrono::milliseconds deadline) const;

    SerialPort& port_;
    LinkOptions options_;
    CancelFlag cancel_;
    FrameParser parser_;
    Bytes incoming_;
};

}  // namespace corvane::device
