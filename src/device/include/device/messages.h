#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/fix_record.h"
#include "device/frame.h"

namespace corvane::device {

inline constexpr std::uint8_t kProtocolVersion = 1;
// The payload of an erase request: a wrong or missing code never erases.
inline constexpr std::uint32_t kEraseConfirmation = 0x53415245;  // "ERAS"

// The logger's answer to Hello.
struct LoggerIdent {
    std::uint8_t protocolVersion = kProtocolVersion;
    std::uint32_t fixCount = 0;
    std::uint16_t fixesPerChunk = 0;
    std::uint16_t recordSize = kFixRecordSize;
    std::uint32_t memoryCrc = 0;  // CRC-32 of all records in memory order
    std::string model;
    std::string firmware;

    std::uint32_t chunkCount() const;
    // Fixes in the chunk with this index (the last one may be short).
    std::uint16_t fixesInChunk(std::uint32_t index) const;

    bool operator==(const LoggerIdent&) const = default;
};

struct ChunkPayload {
    std::uint32_t index = 0;
    std::vector<FixRecord> fixes;
};

enum class NakReason : std::uint8_t {
    BadChecksum = 1,
    UnknownCommand = 2,
    ChunkOutOfRange = 3,
    MalformedRequest = 4,
};

enum class EraseStatus : std::uint8_t { Erased = 0, Refused = 1 };

// Encoders give whole frames; decoders take a payload and throw MalformedPayload when it does not
// have the message's exact form.
Bytes encodeHello();
Bytes encodeIdent(const LoggerIdent& ident);
LoggerIdent decodeIdent(ByteView payload);

Bytes encodeReadChunk(std::uint32_t index);
std::uint32_t decodeReadChunk(ByteView payload);

Bytes encodeChunk(std::uint32_t index, const FixRecord* fixes, std::size_t count);
ChunkPayload decodeChunk(ByteView payload);

Bytes encodeErase();
bool isEraseConfirmed(ByteView payload);
Bytes encodeEraseDone(EraseStatus status);
EraseStatus decodeEraseDone(ByteView payload);

Bytes encodeNak(NakReason reason);

}  // namespace corvane::device
