#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geotag/tiff_structure.h"

namespace corvane::test {

// One directory entry as written: the value field holds the value itself when it fits in four
// bytes (left-justified), else its offset.
struct TestEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string valueField;  // four bytes
};

// Builds TIFF blocks byte by byte, directories and values at the offsets a test chooses, so that
// a fault can be placed exactly.
class TiffTestBlock {
public:
    explicit TiffTestBlock(tiff::ByteOrder order = tiff::ByteOrder::LittleEndian) : order_(order) {
        bytes_ = order == tiff::ByteOrder::LittleEndian ? std::string("II*\0", 4)
                                                        : std::string("MM\0*", 4);
        bytes_.append(4, '\0');
    }

    TiffTestBlock& ifd0At(std::uint32_t offset) {
        put(4, u32(offset));
        return *this;
    }
    TiffTestBlock& directory(std::uint32_t at, const std::vector<TestEntry>& entries,
                             std::uint32_t next = 0) {
        std::string table = u16(static_cast<std::uint16_t>(entries.size()));
        for (const TestEntry& entry : entries) {
            table += u16(entry.tag) + u16(entry.type) + u32(entry.count) + entry.valueField;
        }
        put(at, table + u32(next));
        return *this;
    }
    TiffTestBlock& bytes(std::uint32_t at, const std::string& data) {
        put(at, data);
        return *this;
    }
    // Makes the block exactly size bytes long.
    TiffTestBlock& size(std::size_t size) {
        bytes_.resize(size, '\0');
        return *this;
    }
    const std::string& str() const { return bytes_; }

    std::string u16(std::uint16_t value) const {
        std::string out;
        tiff::appendU16(out, value, order_);
        return out;
    }
    std::string u32(std::uint32_t value) const {
        std::string out;
        tiff::appendU32(out, value, order_);
        return out;
    }
    // An entry whose value lies at offset.
    TestEntry at(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                 std::uint32_t offset) const {
        return {tag, type, count, u32(offset)};
    }
    // An entry whose value fits in it.
    TestEntry inlined(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                      std::string value) const {
        value.resize(4, '\0');
        return {tag, type, count, value};
    }
    TestEntry pointer(std::uint16_t tag, std::uint32_t offset) const {
        return at(tag, tiff::kLong, 1, offset);
    }

private:
    void put(std::size_t at, const std::string& data) {
        if (bytes_.size() < at + data.size()) {
            bytes_.resize(at + data.size(), '\0');
        }
        bytes_.replace(at, data.size(), data);
    }

    tiff::ByteOrder order_;
    std::string bytes_;
};

}  // namespace corvane::test
