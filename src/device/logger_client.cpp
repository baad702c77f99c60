/*
 * Runs the protocol's request-answer exchanges over one SerialPort. identify, readMemory and erase
 * each build an Exchange whose handler decodes the answer into a local variable, then pass it to
 * transact. transact writes the request and calls awaitAnswer, and repeats after discarding
 * buffered input when a try fails. awaitAnswer feeds port reads to parser_ and offers each frame
 * to the handler. parser_ outlives each exchange, so identify clears it before the handshake.
 */
#include "device/logger_client.h"

#include <algorithm>
#include <charconv>

#include "device/device_error.h"

namespace corvane::device {

namespace {

using Clock = std::chrono::steady_clock;

// Flash erase takes far longer than a read on real loggers.
constexpr int kEraseSlowness = 10;

// Every try of a request ended in silence or a damaged answer.
struct RetriesExhausted : DeviceError {
    using DeviceError::DeviceError;
};

// Accepts answers of one type whose payload take approves (take returns false for an answer to an
// earlier request). A Nak means the logger saw a damaged request: worth repeating.
template <typename Take>
std::function<bool(const Frame&)> answerOfType(FrameType type, Take take) {
    // Throwing MalformedPayload on a Nak makes awaitAnswer end the try as Damaged, so transact
    // repeats the request.
    return [type, take](const Frame& frame) {
        if (frame.type == FrameType::Nak) {
            throw MalformedPayload("the logger rejected the request");
        }
        return frame.type == type && take(frame.payload);
    };
}

}  // namespace

LoggerClient::LoggerClient(SerialPort& port, const LinkOptions& options, CancelFlag cancel)
    : port_(port), options_(options), cancel_(cancel) {}

LoggerClient::TryEnd LoggerClient::awaitAnswer(const AnswerHandler& accept,
                                               std::chrono::milliseconds silence,
                                               std::chrono::milliseconds deadline) {
    // The silence timeout alone would let a line that never stops talking hold us forever; the
    // deadline bounds the try however busy the line is.
    const auto giveUpAt = Clock::now() + deadline;
    std::size_t received = 0;
    bool sawFrame = false;
    for (;;) {
        while (auto event = parser_.next()) {
            if (event->outcome != FrameParser::Outcome::Frame) {
                // A bad checksum or an oversized length ends the try at once rather than waiting
                // for a later good frame.
                return TryEnd::Damaged;
            }
            sawFrame = true;
            try {
                if (accept(event->frame)) {
                    return TryEnd::Answered;
                }
            } catch (const MalformedPayload&) {
                return TryEnd::Damaged;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - Clock::now());
        if (left.count() <= 0) {
            return sawFrame ? TryEnd::FramesWithoutAnswer : TryEnd::BytesWithoutFrames;
        }
        incoming_.clear();
        const std::size_t got = port_.read(incoming_, std::min(silence, left), cancel_);
        // A quiet spell shorter than the silence timeout only means the deadline came first.
        if (got == 0 && (received == 0 || left > silence)) {
            return TryEnd::Silence;
        }
        received += got;
        parser_.feed(incoming_);
    }
}

std::string LoggerClient::notAnswering(TryEnd end, const Exchange& exchange,
                                       std::chrono::milliseconds deadline) const {
    char seconds[32];
    const auto written =
        std::to_chars(seconds, seconds + sizeof seconds,
                      static_cast<double>(deadline.count()) / 1000.0, std::chars_format::fixed, 1);
    std::string message = "no logger answers on " + port_.path() + ": it sent " +
                          std::string(seconds, written.ptr) + " s of ";
    message += end == TryEnd::BytesWithoutFrames ? "data without a frame of the logger protocol"
                                                 : "frames without the answer to " + exchange.what;
    if (options_.retries > 0) {
        message += " (" + std::to_string(options_.retries) + " retries at " + exchange.what + ")";
    }
    if (end == TryEnd::BytesWithoutFrames) {
        message += "; is another device on this port?";
    }
    return message;
}

void LoggerClient::transact(const Exchange& exchange) {
    // With the default 1000 ms timeout, erase's slowness of 10 gives a 10000 ms silence. With no
    // deadline set, at 115200 baud, the deadline is 10000 + 2 x 712 = 11424 ms.
    const std::chrono::milliseconds silence = options_.timeout * exchange.slowness;
    const std::chrono::milliseconds deadline = options_.deadline
                                                   ? *options_.deadline * exchange.slowness
                                                   : answerDeadline(options_.baudRate, silence);
    TryEnd end = TryEnd::Silence;
    // A retries value of 3 gives four tries; only the last try's end decides which error is
    // thrown.
    for (int attempt = 0; attempt <= options_.retries; ++attempt) {
        if (attempt > 0) {
            // Whatever is left of a broken answer must not be mistaken for the next one.
            port_.discardInput();
            parser_.reset();
        }
        port_.write(exchange.request, silence, cancel_);
        end = awaitAnswer(exchange.accept, silence, deadline);
        if (end == TryEnd::Answered) {
            return;
        }
    }
    // A line that kept sending bytes or unrelated frames is reported as NotAnswering, with the
    // deadline in the text; silence or damage ends as RetriesExhausted.
    if (end == TryEnd::BytesWithoutFrames || end == TryEnd::FramesWithoutAnswer) {
        throw NotAnswering(notAnswering(end, exchange, deadline));
    }
    throw RetriesExhausted("transfer failed after " + std::to_string(options_.retries) +
                           " retries at " + exchange.what);
}

LoggerIdent LoggerClient::identify() {
    LoggerIdent ident;
    const auto accept = answerOfType(FrameType::Ident, [&](ByteView payload) {
        ident = decodeIdent(payload);
        return true;
    });
    port_.discardInput();
    parser_.reset();
    try {
        // Only RetriesExhausted is rewritten here; NotAnswering and Cancelled pass through, so the
        // caller can tell a talking line from a silent one.
        transact({encodeHello(), accept, "the handshake"});
    } catch (const RetriesExhausted&) {
        throw DeviceError("no logger answered on " + port_.path());
    }
    // A logger that announces fixes but zero fixes per chunk is refused, along with an unknown
    // version or record size.
    if (ident.protocolVersion != kProtocolVersion || ident.recordSize != kFixRecordSize ||
        (ident.fixCount > 0 && ident.fixesPerChunk == 0)) {
        throw DeviceError("the logger on " + port_.path() + " (" + ident.model + " " +
                          ident.firmware + ") speaks protocol version " +
                          std::to_string(ident.protocolVersion) +
                          ", which this library cannot read");
    }
    return ident;
}

std::vector<FixRecord> LoggerClient::readMemory(const LoggerIdent& ident,
                                                const ProgressCallback& progress) {
    // A garbled count must not make us ask for gigabytes before the first chunk proves it.
    constexpr std::uint32_t kMostReservedUpFront = 1u << 20;
    std::vector<FixRecord> fixes;
    // For a fixCount of 5,000,000, only 1,048,576 records are reserved; the vector grows as real
    // chunks arrive.
    fixes.reserve(std::min(ident.fixCount, kMostReservedUpFront));
    if (progress) {
        progress(0, ident.fixCount);
    }
    const std::uint32_t chunks = ident.chunkCount();
    for (std::uint32_t index = 0; index < chunks; ++index) {
        const std::uint16_t expected = ident.fixesInChunk(index);
        const auto accept = answerOfType(FrameType::Chunk, [&](ByteView payload) {
            ChunkPayload chunk = decodeChunk(payload);
            // A chunk with another index is a late answer to an earlier try. Returning false keeps
            // waiting for this one without counting it as damage.
            if (chunk.index != index) {
                return false;
            }
            if (chunk.fixes.size() != expected) {
                // A wrong fix count throws, which awaitAnswer turns into a damaged try. Fixes are
                // appended only after both checks pass, so a rejected chunk adds nothing.
                throw MalformedPayload("short chunk");
            }
            fixes.insert(fixes.end(), chunk.fixes.begin(), chunk.fixes.end());
            return true;
        });
        transact({encodeReadChunk(index), accept, "chunk " + std::to_string(index)});
        if (progress) {
            progress(fixes.size(), ident.fixCount);
        }
    }
    // The checksum is compared only after every chunk has arrived, over the records in index
    // order.
    if (memoryChecksum(fixes) != ident.memoryCrc) {
        throw DeviceError("the fixes read from " + port_.path() +
                          " do not match the logger's memory checksum");
    }
    return fixes;
}

void LoggerClient::erase() {
    EraseStatus status = EraseStatus::Refused;
    const auto accept = answerOfType(FrameType::EraseDone, [&](ByteView payload) {
        status = decodeEraseDone(payload);
        return true;
    });
    transact({encodeErase(), accept, "the erase", kEraseSlowness});
    // An answered erase that reports anything but Erased throws here without another try.
    if (status != EraseStatus::Erased) {
        throw DeviceError("the logger on " + port_.path() + " refused to erase its memory");
    }
}

}  // namespace corvane::device
