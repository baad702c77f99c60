/*
 * Computes the checksums named crc16 and Crc32. crc16 works bit by bit with no table, while Crc32
 * uses a 256-entry table built at compile time.
 */
#include "device/checksum.h"

#include <array>

namespace corvane::device {

namespace {

constexpr std::array<std::uint32_t, 256> makeCrc32Table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            // Each entry is its index shifted right eight times, XORed with the constant whenever
            // the bit shifted out is 1.
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr auto kCrc32Table = makeCrc32Table();

}  // namespace

std::uint16_t crc16(ByteView data, std::uint16_t crc) {
    for (const std::uint8_t byte : data) {
        // Each byte enters the high half of crc, and its bits are taken most significant first.
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

void Crc32::update(ByteView data) {
    for (const std::uint8_t byte : data) {
        // The low byte of the state XOR the data byte picks the table entry.
        state_ = kCrc32Table[(state_ ^ byte) & 0xFF] ^ (state_ >> 8);
    }
}

}  // namespace corvane::device
