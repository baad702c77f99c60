/*
 * Simulates the logger's side of the protocol. Bytes fed to receive go through a FrameParser. Each
 * complete frame gets an answer, each bad frame gets a BadChecksum NAK, and the replies come back
 * in arrival order. Hello reports an ident built from the current memory, ReadChunk serves a slice
 * of memory, and a confirmed Erase clears it. memory_ is the state these three requests share, so
 * an erase changes the idents reported afterwards. The FaultPlan is consulted each time a chunk is
 * sent and can corrupt, shorten, delay, cut off or endlessly repeat that reply.
 */
#include "logger_device.h"

#include "device/messages.h"

namespace corvane::device::sim {

namespace {

// The number of bytes a drop fault removes from the middle of a chunk frame.
constexpr std::size_t kDroppedBytes = 16;

// fixCount and memoryCrc follow memory_ as it is at this call.
LoggerIdent identFor(const std::vector<FixRecord>& memory, const DeviceSettings& settings) {
    LoggerIdent ident;
    ident.fixCount = static_cast<std::uint32_t>(memory.size());
    ident.fixesPerChunk = settings.fixesPerChunk;
    ident.model = settings.model;
    ident.firmware = settings.firmware;
    ident.memoryCrc = memoryChecksum(memory);
    return ident;
}

}  // namespace

LoggerDevice::LoggerDevice(std::vector<FixRecord> memory, DeviceSettings settings, FaultPlan faults)
    : memory_(std::move(memory)), settings_(std::move(settings)), faults_(std::move(faults)) {
    // The empty fault starts with no fixes, so a download stops at the zero fix count.
    if (faults_.holdsNothing()) {
        memory_.clear();
    }
}

std::vector<Reply> LoggerDevice::receive(ByteView bytes) {
    parser_.feed(bytes);
    std::vector<Reply> replies;
    while (auto event = parser_.next()) {
        if (event->outcome == FrameParser::Outcome::Frame) {
            replies.push_back(answer(event->frame));
        } else {
            // Any parser outcome other than a frame is answered with BadChecksum, whatever the
            // cause.
            replies.push_back({encodeNak(NakReason::BadChecksum)});
        }
    }
    return replies;
}

Reply LoggerDevice::answer(const Frame& request) {
    try {
        switch (request.type) {
            case FrameType::Hello:
                return {encodeIdent(identFor(memory_, settings_))};
            case FrameType::ReadChunk:
                return chunk(decodeReadChunk(request.payload));
            case FrameType::Erase:
                return erase(request);
            default:
                return {encodeNak(NakReason::UnknownCommand)};
        }
    } catch (const MalformedPayload&) {
        // A payload that fails to decode in any request is answered with MalformedRequest.
        return {encodeNak(NakReason::MalformedRequest)};
    }
}

Reply LoggerDevice::chunk(std::uint32_t index) {
    // Only the count fields are filled, which is all fixesInChunk needs.
    LoggerIdent layout;
    layout.fixCount = static_cast<std::uint32_t>(memory_.size());
    layout.fixesPerChunk = settings_.fixesPerChunk;
    const std::uint16_t count = layout.fixesInChunk(index);
    // With 300 fixes at 128 per chunk, index 3 gets 0 fixes and a NAK. A fixesPerChunk of zero
    // NAKs every index.
    if (count == 0) {
        return {encodeNak(NakReason::ChunkOutOfRange)};
    }
    const std::size_t first = static_cast<std::size_t>(index) * settings_.fixesPerChunk;
    Reply reply{encodeChunk(index, memory_.data() + first, count)};
    // A strike is counted only for chunks actually served, so an out-of-range request never uses
    // up a fault.
    const std::optional<ChunkFault> fault = faults_.strike(index);
    if (!fault) {
        return reply;
    }
    switch (*fault) {
        case ChunkFault::CorruptChecksum:
            // Flips every bit of the frame's final byte.
            reply.bytes.back() ^= 0xFF;
            break;
        case ChunkFault::DropBytes: {
            const auto middle =
                reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.bytes.size() / 2);
            reply.bytes.erase(middle, middle + kDroppedBytes);
            break;
        }
        case ChunkFault::Stall:
            reply.delay = settings_.stall;
            break;
        case ChunkFault::HangUp:
            // About half of the frame goes out before the line drops.
            reply.hangUpAfter = reply.bytes.size() / 2;
            break;
        case ChunkFault::RepeatFirstChunk:
            // The requested chunk is replaced by chunk 0, which is then sent without end.
            reply.bytes = encodeChunk(0, memory_.data(), layout.fixesInChunk(0));
            reply.forever = true;
            break;
    }
    return reply;
}

Reply LoggerDevice::erase(const Frame& request) {
    // An unconfirmed erase is NAKed and leaves memory intact.
    if (!isEraseConfirmed(request.payload)) {
        return {encodeNak(NakReason::MalformedRequest)};
    }
    if (faults_.refusesErase()) {
        // A refusal also leaves memory intact.
        return {encodeEraseDone(EraseStatus::Refused)};
    }
    memory_.clear();
    return {encodeEraseDone(EraseStatus::Erased)};
}

}  // namespace corvane::device::sim
