#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace corvane::tiff {

// A TIFF block whose directories cannot be trusted: an offset outside the block, directories that
// overlap or loop, a value that runs past the end, an entry of unknown format. what() says which.
class StructureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ByteOrder { LittleEndian, BigEndian };

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kEntrySize = 12;

// Tags that lead from one directory to another.
inline constexpr std::uint16_t kExifPointerTag = 0x8769;
inline constexpr std::uint16_t kGpsPointerTag = 0x8825;
inline constexpr std::uint16_t kInteropPointerTag = 0xA005;

enum Type : std::uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSignedLong = 9,
    kSignedRational = 10,
    kIfd = 13,
};

// The size of one value of a TIFF type; 0 for a type TIFF does not define.
std::size_t typeSize(std::uint16_t type);

// A byte range of the block, end exclusive.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool overlaps(const Span& other) const { return begin < other.end && other.begin < end; }
};

struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    // The last four bytes read as a number: the value's offset when it does not fit in them.
    std::uint32_t valueField = 0;
    // Where the twelve bytes of the entry lie.
    std::size_t at = 0;
    // Where the value lies: inside the entry when it takes four bytes or fewer.
    Span value;
    bool valueInline() const { return value.end - value.begin <= 4; }
};

// One image file directory: the entry count, the entries, the offset of the next directory.
struct Directory {
    std::size_t offset = 0;
    std::vector<Entry> entries;
    std::uint32_t next = 0;
    Span span() const { return {offset, offset + 2 + entries.size() * kEntrySize + 4}; }
    const Entry* find(std::uint16_t tag) const;
};

// The directories a GPS writer must know of: IFD0 and the chain after it, the Exif, Interop and
// GPS directories. Every directory and every value they point to lies inside the block, no two
// directories share a byte, and every entry has a known format.
struct Structure {
    ByteOrder order = ByteOrder::LittleEndian;
    std::vector<Directory> chain;  // IFD0 first, then IFD1 and any after it
    std::optional<Directory> exif;
    std::optional<Directory> interop;
    std::optional<Directory> gps;
    const Directory& ifd0() const { return chain.front(); }
    // Every directory read, for checks that must cover them all.
    std::vector<const Directory*> directories() const;
};

// Reads the directory structure of a TIFF block (the data of an EXIF segment after its
// signature). Throws StructureError naming the first fault found.
Structure readStructure(std::string_view block);

// Reading and writing numbers in a block's byte order.
std::uint16_t readU16(std::string_view block, std::size_t at, ByteOrder order);
std::uint32_t readU32(std::string_view block, std::size_t at, ByteOrder order);
void appendU16(std::string& out, std::uint16_t value, ByteOrder order);
void appendU32(std::string& out, std::uint32_t value, ByteOrder order);
void writeU32(std::string& out, std::size_t at, std::uint32_t value, ByteOrder order);

}  // namespace corvane::tiff
