#pragma once

#include <cstddef>
#include <cstdint>

#include "device/byte_order.h"

namespace corvane::device {

// Every message on the line is one frame:
//   0xA5 0x5A | type (1) | payload length (2, LE) | payload | CRC-16 (2, LE)
// The checksum covers type, length and payload. docs/logger-protocol.md describes the messages.
inline constexpr std::uint8_t kSync0 = 0xA5;
inline constexpr std::uint8_t kSync1 = 0x5A;
inline constexpr std::size_t kFrameHeaderSize = 5;
inline constexpr std::size_t kFrameTrailerSize = 2;
inline constexpr std::size_t kFrameOverhead = kFrameHeaderSize + kFrameTrailerSize;
// Large enough for the biggest chunk a logger may announce; anything longer is line noise.
inline constexpr std::size_t kMaxPayloadSize = 8192;

enum class FrameType : std::uint8_t {
    Hello = 0x01,
    ReadChunk = 0x02,
    Erase = 0x03,
    Ident = 0x81,
    Chunk = 0x82,
    EraseDone = 0x83,
    Nak = 0x7F,
};

struct Frame {
    FrameType type{};
    Bytes payload;
};

// The whole frame, sync bytes to checksum. Throws std::length_error for an oversized payload.
Bytes encodeFrame(FrameType type, ByteView payload);

}  // namespace corvane::device
