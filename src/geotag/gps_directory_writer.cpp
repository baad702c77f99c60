#include "geotag/gps_directory_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "geotag/tiff_structure.h"

namespace corvane {

namespace {

using tiff::ByteOrder;
using tiff::Directory;
using tiff::Entry;
using tiff::kEntrySize;
using tiff::Span;
using tiff::Structure;

constexpr std::uint16_t kLastPositionTag = 4;
constexpr std::size_t kLargestEntryCount = std::numeric_limits<std::uint16_t>::max();

// One of the five tags to write, its value in the block's byte order.
struct NewValue {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::string bytes;
    bool fitsInEntry() const { return bytes.size() <= 4; }
};

std::string rationals(const std::array<GpsRational, 3>& parts, ByteOrder order) {
    std::string bytes;
    for (const GpsRational& part : parts) {
        tiff::appendU32(bytes, part.numerator, order);
        tiff::appendU32(bytes, part.denominator, order);
    }
    return bytes;
}

std::array<NewValue, 5> positionValues(const GpsPosition& position, ByteOrder order) {
    // The references carry their NUL, as the standard counts them.
    return {{{0, tiff::kByte, 4, std::string("\x02\x02\x00\x00", 4)},
             {1, tiff::kAscii, 2, std::string{position.latitudeRef, '\0'}},
             {2, tiff::kRational, 3, rationals(position.latitude, order)},
             {3, tiff::kAscii, 2, std::string{position.longitudeRef, '\0'}},
             {4, tiff::kRational, 3, rationals(position.longitude, order)}}};
}

std::string entryBytes(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                       std::string_view valueField, ByteOrder order) {
    std::string entry;
    tiff::appendU16(entry, tag, order);
    tiff::appendU16(entry, type, order);
    tiff::appendU32(entry, count, order);
    entry.append(valueField);
    entry.resize(kEntrySize, '\0');  // a short value is left-justified in its four bytes
    return entry;
}

// The entry of a new value: the value itself when it fits, else valueOffset.
std::string entryBytes(const NewValue& value, std::uint32_t valueOffset, ByteOrder order) {
    if (value.fitsInEntry()) {
        return entryBytes(value.tag, value.type, value.count, value.bytes, order);
    }
    std::string offset;
    tiff::appendU32(offset, valueOffset, order);
    return entryBytes(value.tag, value.type, value.count, offset, order);
}

std::string pointerEntry(std::uint16_t tag, std::uint32_t target, ByteOrder order) {
    std::string offset;
    tiff::appendU32(offset, target, order);
    return entryBytes(tag, tiff::kLong, 1, offset, order);
}

std::uint32_t offsetAt(std::size_t at) {
    if (at > std::numeric_limits<std::uint32_t>::max()) {
        throw tiff::StructureError("it would outgrow the 4 GiB a TIFF offset reaches");
    }
    return static_cast<std::uint32_t>(at);
}

void appendEntryCount(std::string& out, std::size_t count, ByteOrder order) {
    if (count > kLargestEntryCount) {
        throw tiff::StructureError("a directory would hold more than 65,535 entries");
    }
    tiff::appendU16(out, static_cast<std::uint16_t>(count), order);
}

// TIFF wants directories to start on a word boundary.
void alignToWord(std::string& out) {
    if (out.size() % 2 != 0) {
        out.push_back('\0');
    }
}

// Every byte range the header, a directory or an out-of-line value of the structure occupies: a
// damaged block may point a GPS value at any of them.
std::vector<Span> occupiedSpans(const Structure& structure) {
    std::vector<Span> spans{Span{0, tiff::kHeaderSize}};
    for (const Directory* directory : structure.directories()) {
        spans.push_back(directory->span());
        for (const Entry& entry : directory->entries) {
            if (!entry.valueInline()) {
                spans.push_back(entry.value);
            }
        }
    }
    return spans;
}

// Whether the first bytes of the entry's value are its own: an old value another entry or a
// directory shares must stay as it is.
bool ownsRoomFor(const Entry& entry, std::size_t bytes, const std::vector<Span>& occupied) {
    if (entry.valueInline() || entry.value.end - entry.value.begin < bytes) {
        return false;
    }
    const Span room{entry.value.begin, entry.value.begin + bytes};
    std::size_t sharers = 0;
    for (const Span& span : occupied) {
        sharers += room.overlaps(span) ? 1 : 0;
    }
    return sharers == 1;  // its own value only
}

const Entry* onlyEntry(const Directory& directory, std::uint16_t tag) {
    const Entry* found = nullptr;
    for (const Entry& entry : directory.entries) {
        if (entry.tag == tag) {
            if (found != nullptr) {
                return nullptr;
            }
            found = &entry;
        }
    }
    return found;
}

bool writtenInPlace(std::string& out, const Structure& structure,
                    const std::array<NewValue, 5>& values) {
    const std::vector<Span> occupied = occupiedSpans(structure);
    std::array<const Entry*, 5> targets{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        targets[i] = onlyEntry(*structure.gps, values[i].tag);
        if (targets[i] == nullptr ||
            (!values[i].fitsInEntry() &&
             !ownsRoomFor(*targets[i], values[i].bytes.size(), occupied))) {
            return false;
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Entry& entry = *targets[i];
        const NewValue& value = values[i];
        out.replace(entry.at, kEntrySize, entryBytes(value, entry.valueField, structure.order));
        if (!value.fitsInEntry()) {
            out.replace(entry.valueField, value.bytes.size(), value.bytes);
        }
    }
    return true;
}

std::size_t directorySize(std::size_t entries) {
    return 2 + entries * kEntrySize + 4;
}

// Appends a GPS directory holding the new values and every other entry of the old one, as it was
// (its offsets still point into the untouched block).
void appendGpsDirectory(std::string& out, std::string_view block, const Structure& structure,
                        const std::array<NewValue, 5>& values) {
    std::vector<std::string_view> kept;
    if (structure.gps) {
        for (const Entry& entry : structure.gps->entries) {
            if (entry.tag > kLastPositionTag) {
                kept.push_back(block.substr(entry.at, kEntrySize));
            }
        }
    }
    const std::size_t count = values.size() + kept.size();
    std::size_t valueAt = out.size() + directorySize(count);
    appendEntryCount(out, count, structure.order);
    for (const NewValue& value : values) {
        out += entryBytes(value, offsetAt(valueAt), structure.order);
        valueAt += value.fitsInEntry() ? 0 : value.bytes.size();
    }
    for (const std::string_view entry : kept) {
        out += entry;
    }
    tiff::appendU32(out, 0, structure.order);
    for (const NewValue& value : values) {
        if (!value.fitsInEntry()) {
            out += value.bytes;
        }
    }
}

// Appends a copy of IFD0 with a GPS pointer to gpsAt added in tag order, and points the header
// to it. IFD0 itself cannot grow where it stands, since whatever follows it may be pointed to.
void appendIfd0WithGpsPointer(std::string& out, std::string_view block, const Structure& structure,
                              std::uint32_t gpsAt) {
    const Directory& ifd0 = structure.ifd0();
    const std::string pointer = pointerEntry(tiff::kGpsPointerTag, gpsAt, structure.order);
    tiff::writeU32(out, 4, offsetAt(out.size()), structure.order);
    appendEntryCount(out, ifd0.entries.size() + 1, structure.order);
    bool placed = false;
    for (const Entry& entry : ifd0.entries) {
        if (!placed && entry.tag > tiff::kGpsPointerTag) {
            out += pointer;
            placed = true;
        }
        out += block.substr(entry.at, kEntrySize);
    }
    if (!placed) {
        out += pointer;
    }
    tiff::appendU32(out, ifd0.next, structure.order);
}

// Some readers bound every directory of the chain by the bytes from IFD0 to the end of the
// block, as if IFD0 came first; zeros at the end keep a relocated IFD0 within that reading.
void padForChainAfter(std::string& out, std::size_t ifd0At, const Structure& structure) {
    std::size_t needed = 0;
    for (std::size_t i = 1; i < structure.chain.size(); ++i) {
        needed = std::max(needed, directorySize(structure.chain[i].entries.size()));
    }
    if (out.size() - ifd0At < needed) {
        out.resize(ifd0At + needed, '\0');
    }
}

// Appends the new GPS directory and points IFD0 to it: through its own GPS entry when it has
// one, else through a copy of IFD0, placed first so that the chain after IFD0 reads as before.
void appendGpsDirectoryAndPointer(std::string& out, std::string_view block,
                                  const Structure& structure,
                                  const std::array<NewValue, 5>& values) {
    alignToWord(out);
    const Directory& ifd0 = structure.ifd0();
    if (const Entry* existing = ifd0.find(tiff::kGpsPointerTag)) {
        out.replace(existing->at, kEntrySize,
                    pointerEntry(tiff::kGpsPointerTag, offsetAt(out.size()), structure.order));
        appendGpsDirectory(out, block, structure, values);
        return;
    }
    const std::size_t copyAt = out.size();
    appendIfd0WithGpsPointer(out, block, structure,
                             offsetAt(copyAt + directorySize(ifd0.entries.size() + 1)));
    appendGpsDirectory(out, block, structure, values);
    padForChainAfter(out, copyAt, structure);
}

}  // namespace

std::string tiffWithGpsPosition(std::string_view block, const GpsPosition& position) {
    const Structure structure = tiff::readStructure(block);
    const std::array<NewValue, 5> values = positionValues(position, structure.order);
    std::string out(block);
    if (structure.gps && writtenInPlace(out, structure, values)) {
        return out;
    }
    appendGpsDirectoryAndPointer(out, block, structure, values);
    return out;
}

}  // namespace corvane
