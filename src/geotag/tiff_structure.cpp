/*
 * Parses the directory layout of a TIFF-form block, as EXIF data uses, into a Structure. The
 * Structure holds the byte order from the header, the chain of main directories linked by next
 * offsets, and the Exif, Interop and GPS directories reached through pointer tags. A single
 * DirectoryReader reads every directory and checks that each one, and each entry's value, stays
 * inside the block. It also checks that no directory overlaps one read before, and it throws
 * StructureError with a readable reason when a check fails. Helpers read and write 16- and 32-bit
 * numbers in the block's byte order.
 */
#include "geotag/tiff_structure.h"

#include <cstdio>
#include <string>

namespace corvane::tiff {

namespace {

// Formats a tag for messages as 0x and four uppercase hex digits: tag 34853 gives 0x8825.
std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// Reads directories one at a time, refusing any that leaves the block or shares a byte with one
// read before, which also ends every loop of pointers.
class DirectoryReader {
public:
    DirectoryReader(std::string_view block, ByteOrder order) : block_(block), order_(order) {}

    // A directory is a 2-byte entry count, count entries of kEntrySize bytes each, and a 4-byte
    // offset of the next directory.
    Directory read(std::uint32_t offset, const std::string& name) {
        // An offset inside the header, or one with no room for the count, is refused before
        // anything is read.
        if (offset < kHeaderSize || std::size_t{offset} + 2 > block_.size()) {
            throw StructureError("the offset " + std::to_string(offset) + " of " + name +
                                 " lies outside the block of " + std::to_string(block_.size()) +
                                 " bytes");
        }
        Directory directory;
        directory.offset = offset;
        const std::size_t count = readU16(block_, offset, order_);
        // For 12-byte entries, as TIFF has them, 3 entries at offset 8 end at 8 + 2 + 36 + 4 = 50.
        const std::size_t end = std::size_t{offset} + 2 + count * kEntrySize + 4;
        if (end > block_.size()) {
            throw StructureError(name + " (" + std::to_string(count) +
                                 " entries) runs past the end of the block");
        }
        const Span span{offset, end};
        for (const auto& [other, otherName] : read_) {
            // Each span is added only after this check, so a pointer back to any directory already
            // read, itself included, fails here.
            if (span.overlaps(other)) {
                throw StructureError(name + " overlaps " + otherName);
            }
        }
        read_.emplace_back(span, name);
        directory.entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            directory.entries.push_back(entry(std::size_t{offset} + 2 + i * kEntrySize, name));
        }
        // The next offset sits in the last four bytes of the span.
        directory.next = readU32(block_, end - 4, order_);
        return directory;
    }

private:
    // Decodes the tag, type, count and 4-byte value field of the entry at at, and then finds the
    // byte range that holds its value.
    Entry entry(std::size_t at, const std::string& name) const {
        Entry entry;
        entry.at = at;
        entry.tag = readU16(block_, at, order_);
        entry.type = readU16(block_, at + 2, order_);
        entry.count = readU32(block_, at + 4, order_);
        entry.valueField = readU32(block_, at + 8, order_);
        const std::size_t size = typeSize(entry.type);
        // An unknown type has no size, so the range of its value cannot be found.
        if (size == 0) {
            throw StructureError("entry " + hex(entry.tag) + " of " + name +
                                 " has the unknown format " + std::to_string(entry.type));
        }
        // At most 4 GiB times 8: no overflow in 64 bits.
        const std::uint64_t bytes = std::uint64_t{entry.count} * size;
        // Values of up to 4 bytes lie in the value field itself, and longer ones lie at the offset
        // it holds. A SHORT with count 2 is 4 bytes inline; a RATIONAL with count 3 is 24 bytes at
        // the offset.
        if (bytes <= 4) {
            entry.value = {at + 8, at + 8 + static_cast<std::size_t>(bytes)};
        } else if (entry.valueField + bytes > block_.size()) {
            throw StructureError("the value of entry " + hex(entry.tag) + " of " + name + " (" +
                                 std::to_string(bytes) + " bytes at " +
                                 std::to_string(entry.valueField) +
                                 ") runs past the end of the block");
        } else {
            entry.value = {entry.valueField, entry.valueField + static_cast<std::size_t>(bytes)};
        }
        return entry;
    }

    std::string_view block_;
    ByteOrder order_;
    // The spans of the directories read so far, with their names, for the overlap checks and their
    // messages.
    std::vector<std::pair<Span, std::string>> read_;
};

// A pointer to another directory is one offset; some cameras give it a signed type.
std::uint32_t pointerTarget(const Entry& pointer, const std::string& name) {
    // LONG, SLONG or IFD types are accepted, with exactly one value.
    const bool offsetType =
        pointer.type == kLong || pointer.type == kSignedLong || pointer.type == kIfd;
    if (!offsetType || pointer.count != 1) {
        throw StructureError("the pointer to " + name + " is not a single offset");
    }
    return pointer.valueField;
}

std::optional<Directory> subDirectory(DirectoryReader& reader, const Directory& parent,
                                      std::uint16_t pointerTag, const std::string& name) {
    // A missing pointer tag means the directory is absent, which is not an error; a pointer that
    // is present but bad throws.
    const Entry* pointer = parent.find(pointerTag);
    if (pointer == nullptr) {
        return std::nullopt;
    }
    return reader.read(pointerTarget(*pointer, name), name);
}

}  // namespace

// The byte size of one value of each TIFF type; 0 marks a type this reader does not know.
std::size_t typeSize(std::uint16_t type) {
    switch (type) {
        case 1:  // BYTE
        case 2:  // ASCII
        case 6:  // SBYTE
        case 7:  // UNDEFINED
            return 1;
        case 3:  // SHORT
        case 8:  // SSHORT
            return 2;
        case 4:   // LONG
        case 9:   // SLONG
        case 11:  // FLOAT
        case 13:  // IFD
            return 4;
        case 5:   // RATIONAL
        case 10:  // SRATIONAL
        case 12:  // DOUBLE
            return 8;
        default:
            return 0;
    }
}

// Returns the first entry with the tag, or null; a later duplicate is never returned.
const Entry* Directory::find(std::uint16_t tag) const {
    for (const Entry& entry : entries) {
        if (entry.tag == tag) {
            return &entry;
        }
    }
    return nullptr;
}

// Lists the main chain in order, then Exif, Interop and GPS where they are present. The pointers
// point into this structure.
std::vector<const Directory*> Structure::directories() const {
    std::vector<const Directory*> all;
    for (const Directory& directory : chain) {
        all.push_back(&directory);
    }
    for (const std::optional<Directory>* sub : {&exif, &interop, &gps}) {
        if (sub->has_value()) {
            all.push_back(&**sub);
        }
    }
    return all;
}

Structure readStructure(std::string_view block) {
    Structure structure;
    if (block.size() < kHeaderSize) {
        throw StructureError("it is too short for a TIFF header");
    }
    // "II" marks little-endian and "MM" big-endian; 42 must follow in that order.
    if (block.starts_with("II")) {
        structure.order = ByteOrder::LittleEndian;
    } else if (block.starts_with("MM")) {
        structure.order = ByteOrder::BigEndian;
    } else {
        throw StructureError("it does not begin with a TIFF header");
    }
    if (readU16(block, 2, structure.order) != 42) {
        throw StructureError("it does not begin with a TIFF header");
    }
    DirectoryReader reader(block, structure.order);
    structure.chain.push_back(reader.read(readU32(block, 4, structure.order), "IFD0"));
    // The chain ends at a next offset of 0, and the overlap check stops it from cycling.
    while (structure.chain.back().next != 0) {
        // Named by position, so the second directory is IFD1.
        const std::string name = "IFD" + std::to_string(structure.chain.size());
        structure.chain.push_back(reader.read(structure.chain.back().next, name));
    }
    const Directory& ifd0 = structure.chain.front();
    structure.exif = subDirectory(reader, ifd0, kExifPointerTag, "the Exif directory");
    // Interop is looked for only inside the Exif directory.
    if (structure.exif) {
        structure.interop =
            subDirectory(reader, *structure.exif, kInteropPointerTag, "the Interop directory");
    }
    // GPS hangs off IFD0 and is read after Exif, so an overlap with Exif is caught.
    structure.gps = subDirectory(reader, ifd0, kGpsPointerTag, "the GPS directory");
    return structure;
}

// Callers keep at and at + 1 inside the block, because nothing here checks them.
std::uint16_t readU16(std::string_view block, std::size_t at, ByteOrder order) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(block[at + i]));
    };
    // The bytes 0x12 0x34 read as 0x3412 in little-endian order and 0x1234 in big-endian order.
    return order == ByteOrder::LittleEndian ? static_cast<std::uint16_t>(byte(0) | byte(1) << 8)
                                            : static_cast<std::uint16_t>(byte(0) << 8 | byte(1));
}

std::uint32_t readU32(std::string_view block, std::size_t at, ByteOrder order) {
    const std::uint32_t first = readU16(block, at, order);
    const std::uint32_t second = readU16(block, at + 2, order);
    // Joins two 16-bit halves; in little-endian order the half that comes first in the block is
    // the low one.
    return order == ByteOrder::LittleEndian ? (first | second << 16) : (first << 16 | second);
}

void appendU16(std::string& out, std::uint16_t value, ByteOrder order) {
    const char low = static_cast<char>(value & 0xFF);
    const char high = static_cast<char>(value >> 8);
    if (order == ByteOrder::LittleEndian) {
        out += low;
        out += high;
    } else {
        out += high;
        out += low;
    }
}

void appendU32(std::string& out, std::uint32_t value, ByteOrder order) {
    const auto low = static_cast<std::uint16_t>(value & 0xFFFF);
    const auto high = static_cast<std::uint16_t>(value >> 16);
    // 0x12345678 in little-endian order is appended as the bytes 78 56 34 12.
    appendU16(out, order == ByteOrder::LittleEndian ? low : high, order);
    appendU16(out, order == ByteOrder::LittleEndian ? high : low, order);
}

// Overwrites the four bytes at at, so out keeps its length when they lie inside it.
void writeU32(std::string& out, std::size_t at, std::uint32_t value, ByteOrder order) {
    std::string bytes;
    appendU32(bytes, value, order);
    out.replace(at, 4, bytes);
}

}  // namespace corvane::tiff
