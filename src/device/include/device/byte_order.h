#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::device {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Appends little-endian values: the logger's byte order, whatever the host's.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : out_(out) {}
    void u8(std::uint8_t value) { out_.push_back(value); }
    void u16(std::uint16_t value) { unsignedLe(value, 2); }
    void u32(std::uint32_t value) { unsignedLe(value, 4); }
    void i32(std::int32_t value) { unsignedLe(static_cast<std::uint32_t>(value), 4); }
    void bytes(ByteView data) { out_.insert(out_.end(), data.begin(), data.end()); }
    // A text of at most 255 bytes, preceded by its length.
    void shortText(std::string_view text);

private:
    void unsignedLe(std::uint32_t value, int size);
    Bytes& out_;
};

// A payload that ends early or holds the wrong number of bytes.
struct MalformedPayload : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads little-endian values; throws MalformedPayload when the data runs out.
class ByteReader {
public:
    explicit ByteReader(ByteView data) : data_(data) {}
    std::uint8_t u8() { return static_cast<std::uint8_t>(unsignedLe(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(unsignedLe(2)); }
    std::uint32_t u32() { return unsignedLe(4); }
    std::int32_t i32() { return static_cast<std::int32_t>(unsignedLe(4)); }
    ByteView bytes(std::size_t size);
    std::string shortText();
    std::size_t remaining() const { return data_.size() - position_; }
    // Throws unless every byte was read: a payload with trailing bytes is as suspect as a short
    // one.
    void expectEnd() const;

private:
    std::uint32_t unsignedLe(int size);
    ByteView data_;
    std::size_t position_ = 0;
};

}  // namespace corvane::device
