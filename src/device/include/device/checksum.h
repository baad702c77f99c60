#pragma once

#include <cstdint>

#include "device/byte_order.h"

namespace corvane::device {

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF): guards each frame.
std::uint16_t crc16(ByteView data, std::uint16_t crc = 0xFFFF);

// CRC-32 (IEEE 802.3, as zlib computes it): guards the logger's whole memory, so that a download
// that passed every frame check is still compared with what the logger holds.
class Crc32 {
public:
    void update(ByteView data);
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace corvane::device
