/*
 * Writes and reads little-endian integers and length-prefixed text on byte buffers. The reader
 * tracks its position and throws MalformedPayload when the payload runs short or has bytes left
 * over.
 */
#include "device/byte_order.h"

namespace corvane::device {

void ByteWriter::unsignedLe(std::uint32_t value, int size) {
    for (int k = 0; k < size; ++k) {
        // The low byte goes first: 0x1234 with size 2 gives 0x34, then 0x12.
        out_.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
}

void ByteWriter::shortText(std::string_view text) {
    // The length is stored in one byte, so longer text is cut to 255 bytes.
    if (text.size() > 255) {
        text = text.substr(0, 255);
    }
    u8(static_cast<std::uint8_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
}

std::uint32_t ByteReader::unsignedLe(int size) {
    const ByteView raw = bytes(static_cast<std::size_t>(size));
    std::uint32_t value = 0;
    for (int k = 0; k < size; ++k) {
        value |= static_cast<std::uint32_t>(raw[static_cast<std::size_t>(k)]) << (8 * k);
    }
    return value;
}

ByteView ByteReader::bytes(std::size_t size) {
    // Throws before moving, so position_ stays where it was.
    if (size > remaining()) {
        throw MalformedPayload("payload ends early");
    }
    const ByteView part = data_.subspan(position_, size);
    position_ += size;
    return part;
}

std::string ByteReader::shortText() {
    const ByteView raw = bytes(u8());
    return {raw.begin(), raw.end()};
}

void ByteReader::expectEnd() const {
    if (remaining() != 0) {
        throw MalformedPayload("payload has " + std::to_string(remaining()) + " bytes too many");
    }
}

}  // namespace corvane::device
