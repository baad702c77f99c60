#include "device/logger_client.h"

#include <algorithm>

#include "device/device_error.h"

namespace corvane::device {

namespace {

// Flash erase takes far longer than a read on real loggers.
constexpr int kEraseTimeoutFactor = 10;

// Accepts answers of one type whose payload take approves (take returns false for an answer to an
// earlier request). A Nak means the logger saw a damaged request: worth repeating.
template <typename Take>
std::function<bool(const Frame&)> answerOfType(FrameType type, Take take) {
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

bool LoggerClient::awaitAnswer(const AnswerHandler& handler, std::chrono::milliseconds timeout) {
    // The timeout measures silence: a long chunk at a low baud rate keeps the line busy, not idle.
    for (;;) {
        while (auto event = parser_.next()) {
            if (event->outcome != FrameParser::Outcome::Frame) {
                return false;
            }
            try {
                if (handler(event->frame)) {
                    return true;
                }
            } catch (const MalformedPayload&) {
                return false;
            }
        }
        incoming_.clear();
        if (port_.read(incoming_, timeout, cancel_) == 0) {
            return false;
        }
        parser_.feed(incoming_);
    }
}

void LoggerClient::transact(const Bytes& request, const AnswerHandler& handler,
                            const std::string& what, std::chrono::milliseconds timeout) {
    for (int attempt = 0; attempt <= options_.retries; ++attempt) {
        if (attempt > 0) {
            // Whatever is left of a broken answer must not be mistaken for the next one.
            port_.discardInput();
            parser_.reset();
        }
        port_.write(request, timeout, cancel_);
        if (awaitAnswer(handler, timeout)) {
            return;
        }
    }
    throw DeviceError("transfer failed after " + std::to_string(options_.retries) + " retries at " +
                      what);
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
        transact(encodeHello(), accept, "the handshake", options_.timeout);
    } catch (const Cancelled&) {
        throw;
    } catch (const LinkLost&) {
        throw;
    } catch (const DeviceError&) {
        throw DeviceError("no logger answered on " + port_.path());
    }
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
    fixes.reserve(std::min(ident.fixCount, kMostReservedUpFront));
    if (progress) {
        progress(0, ident.fixCount);
    }
    const std::uint32_t chunks = ident.chunkCount();
    for (std::uint32_t index = 0; index < chunks; ++index) {
        const std::uint16_t expected = ident.fixesInChunk(index);
        const auto accept = answerOfType(FrameType::Chunk, [&](ByteView payload) {
            ChunkPayload chunk = decodeChunk(payload);
            if (chunk.index != index) {
                return false;
            }
            if (chunk.fixes.size() != expected) {
                throw MalformedPayload("short chunk");
            }
            fixes.insert(fixes.end(), chunk.fixes.begin(), chunk.fixes.end());
            return true;
        });
        transact(encodeReadChunk(index), accept, "chunk " + std::to_string(index),
                 options_.timeout);
        if (progress) {
            progress(fixes.size(), ident.fixCount);
        }
    }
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
    transact(encodeErase(), accept, "the erase", options_.timeout * kEraseTimeoutFactor);
    if (status != EraseStatus::Erased) {
        throw DeviceError("the logger on " + port_.path() + " refused to erase its memory");
    }
}

}  // namespace corvane::device
