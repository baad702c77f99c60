#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

// The CRC-32 of ZIP entries (the one zlib's crc32 computes), continued from crc over data; start
// with 0. Runs at memory speed where the processor multiplies without carries, since every byte
// of every photo in an archive passes through it.
std::uint32_t updateCrc32(std::uint32_t crc, std::span<const std::byte> data);

}  // namespace corvane
