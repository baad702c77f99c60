#include "export/kmz_crc32.h"

#include <zlib.h>

#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace corvane {

namespace {

std::uint32_t tableCrc32(std::uint32_t crc, const std::byte* data, std::size_t size) {
    // zlib takes at most an unsigned int at a time.
    constexpr std::size_t kMostAtOnce = std::numeric_limits<unsigned>::max();
    while (size > 0) {
        const std::size_t part = size < kMostAtOnce ? size : kMostAtOnce;
        crc = static_cast<std::uint32_t>(
            ::crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<unsigned>(part)));
        data += part;
        size -= part;
    }
    return crc;
}

#if defined(__x86_64__)

// Folding: the CRC of a message only depends on the message modulo the CRC polynomial P, so a
// 128-bit block followed by d more bits may be replaced by the block times x^d mod P, which
// carry-less multiplications give sixteen bytes at a time. ZIP's CRC is bit-reflected: the
// first bit in memory is the highest power.

// x^n mod P, P = x^32 + 0x04C11DB7, in the normal bit order.
constexpr std::uint64_t powerModP(unsigned n) {
    std::uint64_t remainder = 1;
    for (unsigned i = 0; i < n; ++i) {
        remainder <<= 1;
        if ((remainder & (std::uint64_t{1} << 32)) != 0) {
            remainder ^= 0x104C11DB7;
        }
    }
    return remainder;
}

// The factor that moves a 64-bit lane forward by distance bits, bit-reflected. One power less,
// since the reflected product of two 64-bit lanes comes out one bit short of 128.
constexpr std::uint64_t foldFactor(unsigned distance) {
    const std::uint64_t factor = powerModP(distance - 1);
    std::uint64_t reflected = 0;
    for (unsigned bit = 0; bit < 64; ++bit) {
        if ((factor >> bit & 1) != 0) {
            reflected |= std::uint64_t{1} << (63 - bit);
        }
    }
    return reflected;
}

// The first lane of a block lies 64 bits further from the end than the second.
constexpr std::uint64_t kFirstLaneBy512 = foldFactor(512 + 64);
constexpr std::uint64_t kSecondLaneBy512 = foldFactor(512);
constexpr std::uint64_t kFirstLaneBy128 = foldFactor(128 + 64);
constexpr std::uint64_t kSecondLaneBy128 = foldFactor(128);

__attribute__((target("pclmul"))) __m128i fold(__m128i block, __m128i factors) {
    return _mm_xor_si128(_mm_clmulepi64_si128(block, factors, 0x00),
                         _mm_clmulepi64_si128(block, factors, 0x11));
}

__attribute__((target("pclmul"))) __m128i load(const std::byte* data) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
}

__attribute__((target("pclmul"))) std::uint32_t foldingCrc32(std::uint32_t crc,
                                                             const std::byte* data,
                                                             std::size_t size) {
    constexpr std::size_t kStride = 64;
    if (size < kStride) {
        return tableCrc32(crc, data, size);
    }
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(kSecondLaneBy512),
                                         static_cast<long long>(kFirstLaneBy512));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(kSecondLaneBy128),
                                         static_cast<long long>(kFirstLaneBy128));
    // The running CRC enters as the inverted start of the message, as the table form does.
    __m128i lanes[4] = {_mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(~crc))),
                        load(data + 16), load(data + 32), load(data + 48)};
    data += kStride;
    size -= kStride;
    for (; size >= kStride; data += kStride, size -= kStride) {
        for (int lane = 0; lane < 4; ++lane) {
            lanes[lane] = _mm_xor_si128(fold(lanes[lane], by512), load(data + 16 * lane));
        }
    }
    __m128i folded = lanes[0];
    for (int lane = 1; lane < 4; ++lane) {
        folded = _mm_xor_si128(fold(folded, by128), lanes[lane]);
    }
    for (; size >= 16; data += 16, size -= 16) {
        folded = _mm_xor_si128(fold(folded, by128), load(data));
    }
    // What is left is the CRC of these sixteen bytes, taken from a zero register (which zlib
    // writes as an all-ones start), followed by the tail.
    alignas(16) std::byte rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), folded);
    return tableCrc32(tableCrc32(0xFFFFFFFF, rest, sizeof rest), data, size);
}

bool canFold() {
    static const bool supported = __builtin_cpu_supports("pclmul") != 0;
    return supported;
}

#endif

}  // namespace

std::uint32_t updateCrc32(std::uint32_t crc, std::span<const std::byte> data) {
#if defined(__x86_64__)
    if (canFold()) {
        return foldingCrc32(crc, data.data(), data.size());
    }
#endif
    return tableCrc32(crc, data.data(), data.size());
}

}  // namespace corvane
