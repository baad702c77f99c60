#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "device/byte_order.h"

namespace corvane::device {

// One fix as the logger keeps it in its memory: metric units, UTC, fixed-point integers.
struct FixRecord {
    std::uint32_t utcSeconds = 0;    // since 2000-01-01 00:00:00 UTC
    std::int32_t latitudeE7 = 0;     // degrees x 10^7, south negative
    std::int32_t longitudeE7 = 0;    // degrees x 10^7, west negative
    std::int32_t altitudeCm = 0;     // centimetres above sea level
    std::uint16_t speedDeciKmh = 0;  // tenths of a km/h
    std::uint16_t journey = 0;
    std::int8_t mode = 0;  // -1 landmark, positive a track kind

    bool operator==(const FixRecord&) const = default;
};

// Bytes per record on the line and in the memory checksum; the eighth field is a reserved zero
// byte that keeps the record an even size.
inline constexpr std::size_t kFixRecordSize = 22;

void appendFixRecord(Bytes& out, const FixRecord& fix);
// Reads one record; throws MalformedPayload when the reader runs out.
FixRecord readFixRecord(ByteReader& reader);

// CRC-32 of the records in their line form: the logger announces it for its whole memory.
std::uint32_t memoryChecksum(std::span<const FixRecord> fixes);

}  // namespace corvane::device
