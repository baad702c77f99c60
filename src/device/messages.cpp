/*
 * Encodes and decodes the payload of each protocol frame type, and holds the chunk arithmetic that
 * both the client and the simulator use. Each encoder writes its fields through ByteWriter in a
 * fixed order and wraps them with encodeFrame. The matching decoder reads the fields back in the
 * same order and calls expectEnd to reject leftover bytes. LoggerIdent says how many fixes memory
 * holds and how many go in a chunk. chunkCount and fixesInChunk turn that into a read plan, and
 * the simulator uses fixesInChunk to decide whether a requested chunk exists.
 */
#include "device/messages.h"

namespace corvane::device {

// Ceiling division done in 64 bits, so a fixCount near the 32-bit limit plus fixesPerChunk - 1
// cannot wrap. For example, 300 fixes at 128 per chunk gives (300 + 127) / 128 = 3. Zero fixes per
// chunk returns 0 instead of dividing by zero.
std::uint32_t LoggerIdent::chunkCount() const {
    if (fixesPerChunk == 0) {
        return 0;
    }
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(fixCount) + fixesPerChunk - 1) /
                                      fixesPerChunk);
}

// The index of the chunk's first fix, computed in 64 bits so the product cannot overflow. With 300
// fixes at 128 per chunk, chunk 2 starts at 256 and holds 300 - 256 = 44 fixes, while chunk 3
// starts at 384 and gets 0. With fixesPerChunk 0, every index returns 0.
std::uint16_t LoggerIdent::fixesInChunk(std::uint32_t index) const {
    const std::uint64_t first = static_cast<std::uint64_t>(index) * fixesPerChunk;
    if (first >= fixCount) {
        return 0;
    }
    const std::uint64_t left = fixCount - first;
    // The result never exceeds fixesPerChunk, so it fits the 16-bit return type.
    return static_cast<std::uint16_t>(left < fixesPerChunk ? left : fixesPerChunk);
}

Bytes encodeHello() {
    return encodeFrame(FrameType::Hello, {});
}

// The field order here must match decodeIdent exactly, since nothing in the payload names the
// fields.
Bytes encodeIdent(const LoggerIdent& ident) {
    Bytes payload;
    ByteWriter writer(payload);
    writer.u8(ident.protocolVersion);
    writer.u32(ident.fixCount);
    writer.u16(ident.fixesPerChunk);
    writer.u16(ident.recordSize);
    writer.u32(ident.memoryCrc);
    writer.shortText(ident.model);
    writer.shortText(ident.firmware);
    return encodeFrame(FrameType::Ident, payload);
}

LoggerIdent decodeIdent(ByteView payload) {
    ByteReader reader(payload);
    LoggerIdent ident;
    ident.protocolVersion = reader.u8();
    ident.fixCount = reader.u32();
    ident.fixesPerChunk = reader.u16();
    ident.recordSize = reader.u16();
    ident.memoryCrc = reader.u32();
    ident.model = reader.shortText();
    ident.firmware = reader.shortText();
    // Bytes left over after the last field make the whole ident malformed.
    reader.expectEnd();
    return ident;
}

Bytes encodeReadChunk(std::uint32_t index) {
    Bytes payload;
    ByteWriter(payload).u32(index);
    return encodeFrame(FrameType::ReadChunk, payload);
}

std::uint32_t decodeReadChunk(ByteView payload) {
    ByteReader reader(payload);
    const std::uint32_t index = reader.u32();
    reader.expectEnd();
    return index;
}

// The payload is a 32-bit index, a 16-bit count, then count records of kFixRecordSize bytes each.
Bytes encodeChunk(std::uint32_t index, const FixRecord* fixes, std::size_t count) {
    Bytes payload;
    // 6 is the size of the index and count header.
    payload.reserve(6 + count * kFixRecordSize);
    ByteWriter writer(payload);
    writer.u32(index);
    writer.u16(static_cast<std::uint16_t>(count));
    for (std::size_t k = 0; k < count; ++k) {
        appendFixRecord(payload, fixes[k]);
    }
    return encodeFrame(FrameType::Chunk, payload);
}

ChunkPayload decodeChunk(ByteView payload) {
    ByteReader reader(payload);
    ChunkPayload chunk;
    chunk.index = reader.u32();
    const std::uint16_t count = reader.u16();
    // The announced count and the bytes carried must agree exactly, so a dropped or surplus byte
    // fails here instead of misaligning the records that follow.
    if (reader.remaining() != static_cast<std::size_t>(count) * kFixRecordSize) {
        throw MalformedPayload("chunk announces " + std::to_string(count) + " fixes but carries " +
                               std::to_string(reader.remaining()) + " bytes");
    }
    chunk.fixes.reserve(count);
    for (std::uint16_t k = 0; k < count; ++k) {
        chunk.fixes.push_back(readFixRecord(reader));
    }
    return chunk;
}

Bytes encodeErase() {
    Bytes payload;
    // The logger side acts on an erase only when this exact word arrives; see isEraseConfirmed.
    ByteWriter(payload).u32(kEraseConfirmation);
    return encodeFrame(FrameType::Erase, payload);
}

// A wrong word, a short payload and trailing bytes all give false rather than an exception.
bool isEraseConfirmed(ByteView payload) {
    try {
        ByteReader reader(payload);
        const bool confirmed = reader.u32() == kEraseConfirmation;
        reader.expectEnd();
        return confirmed;
    } catch (const MalformedPayload&) {
        return false;
    }
}

Bytes encodeEraseDone(EraseStatus status) {
    const Bytes payload{static_cast<std::uint8_t>(status)};
    return encodeFrame(FrameType::EraseDone, payload);
}

EraseStatus decodeEraseDone(ByteView payload) {
    ByteReader reader(payload);
    const std::uint8_t status = reader.u8();
    reader.expectEnd();
    // Values from 0 up to Refused's value are accepted. Anything larger throws before the cast.
    if (status > static_cast<std::uint8_t>(EraseStatus::Refused)) {
        throw MalformedPayload("unknown erase status " + std::to_string(status));
    }
    return static_cast<EraseStatus>(status);
}

Bytes encodeNak(NakReason reason) {
    const Bytes payload{static_cast<std::uint8_t>(reason)};
    return encodeFrame(FrameType::Nak, payload);
}

}  // namespace corvane::device
