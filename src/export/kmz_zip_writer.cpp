/*
 * Writes a ZIP archive through positioned writes on a descriptor: each addEntry writes a local
 * header at the current end and reserves room for the stored data, and finish writes the central
 * directory and end records after the last entry. entries_ keeps each entry with its header offset
 * for the directory, and setLastCrc32 rewrites the last local header once the CRC is known. Values
 * that reach the 32-bit or 16-bit limits switch the affected records to ZIP64 fields.
 */
#include "export/kmz_zip_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace corvane {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64EndLocator = 0x07064b50;
constexpr std::uint32_t kEnd = 0x06054b50;
constexpr std::uint16_t kZip64Extra = 0x0001;

// The lowest versions that can read the entry: 2.0 for deflate, 4.5 for the ZIP64 fields.
constexpr std::uint16_t kVersionPlain = 20;
constexpr std::uint16_t kVersionZip64 = 45;
// Made on a Unix system (high byte 3), so that the mode below is what readers apply.
constexpr std::uint16_t kMadeBy = 3 << 8 | kVersionZip64;
constexpr std::uint32_t kRegularFileReadableByAll = 0100644;

constexpr std::uint16_t kUtf8Name = 1 << 11;
constexpr std::uint32_t kOverflow32 = 0xFFFFFFFF;
constexpr std::uint16_t kOverflow16 = 0xFFFF;

class LittleEndian {
public:
    LittleEndian& u16(std::uint64_t value) { return put(value, 2); }
    LittleEndian& u32(std::uint64_t value) { return put(value, 4); }
    LittleEndian& u64(std::uint64_t value) { return put(value, 8); }
    // A 32-bit field that points to the ZIP64 field when the value does not fit.
    LittleEndian& u32OrOverflow(std::uint64_t value) {
        return u32(std::min<std::uint64_t>(value, kOverflow32));
    }
    LittleEndian& text(const std::string& text) {
        bytes_ += text;
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    LittleEndian& put(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        }
        return *this;
    }
    std::string bytes_;
};

bool overflows(std::uint64_t value) {
    // Equality counts as overflow, because a 32-bit field holding 0xFFFFFFFF tells readers to look
    // in the ZIP64 field.
    return value >= kOverflow32;
}

bool isAscii(const std::string& name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::uint16_t flagsOf(const ZipEntry& entry) {
    // Bit 11 is set only for names with a byte of 0x80 or above, marking them as UTF-8.
    std::uint16_t flags = isAscii(entry.name) ? 0 : kUtf8Name;
    if (entry.method == ZipEntry::Method::Deflated) {
        // Bits 1 and 2 tell readers how hard the deflater tried: 1 maximum, 2 fast, 3 fastest.
        const int effort = entry.deflateLevel >= 8   ? 1
                           : entry.deflateLevel == 2 ? 2
                           : entry.deflateLevel == 1 ? 3
                                                     : 0;
        // Level 9 gives effort 1, flag 0x0002; level 1 gives effort 3, flag 0x0006; level 6 sets
        // neither bit.
        flags |= static_cast<std::uint16_t>(effort << 1);
    }
    return flags;
}

struct DosTime {
    std::uint16_t time;
    std::uint16_t date;
};

// Local time in the MS-DOS form ZIP keeps, clamped to the years it can hold (1980 to 2107).
DosTime dosTimeOf(std::time_t moment) {
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr || local.tm_year < 80) {
        // Before 1980, or when the conversion fails, the result is midnight of 1980-01-01; after
        // 2107 it is 2107-12-31 23:59:58.
        return {0, 1 << 5 | 1};
    }
    if (local.tm_year > 207) {
        return {23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31};
    }
    // Seconds are kept in two-second steps: 14:30:45 is stored as 14 << 11 | 30 << 5 | 22 and
    // reads back as 14:30:44.
    return {static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2),
            static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                       local.tm_mday)};
}

// Both headers of an entry say the same, as readers that compare them expect.
std::uint16_t versionNeeded(const ZipEntry& entry, std::uint64_t headerOffset) {
    const bool zip64 =
        overflows(entry.size) || overflows(entry.storedSize) || overflows(headerOffset);
    return zip64 ? kVersionZip64 : kVersionPlain;
}

// The fields both headers hold, from the version needed on.
void writeCommonFields(LittleEndian& out, const ZipEntry& entry, std::uint64_t headerOffset) {
    const DosTime modified = dosTimeOf(entry.modified);
    out.u16(versionNeeded(entry, headerOffset))
        .u16(flagsOf(entry))
        .u16(static_cast<std::uint16_t>(entry.method))
        .u16(modified.time)
        .u16(modified.date)
        .u32(entry.crc32)
        .u32OrOverflow(entry.storedSize)
        .u32OrOverflow(entry.size);
}

}  // namespace

void ZipWriter::write(std::uint64_t offset, std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(offset + done));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Other errors propagate as std::system_error carrying errno; a short write just
            // continues from where it stopped.
            throw std::system_error(errno, std::generic_category());
        }
        done += static_cast<std::size_t>(written);
    }
}

std::size_t ZipWriter::writeLocalHeader(const Written& written) {
    const ZipEntry& entry = written.entry;
    // A local header that holds ZIP64 sizes must hold both.
    const bool zip64 = overflows(entry.size) || overflows(entry.storedSize);
    LittleEndian header;
    header.u32(kLocalHeader);
    writeCommonFields(header, entry, written.headerOffset);
    // The fixed part is 30 bytes, so a 7-byte name with no ZIP64 field makes a 37-byte header; the
    // 20 extra bytes are the field's id and size, then both 8-byte sizes.
    header.u16(entry.name.size()).u16(zip64 ? 20 : 0).text(entry.name);
    if (zip64) {
        header.u16(kZip64Extra).u16(16).u64(entry.size).u64(entry.storedSize);
    }
    write(written.headerOffset, header.bytes());
    return header.bytes().size();
}

std::uint64_t ZipWriter::addEntry(const ZipEntry& entry) {
    if (entry.name.size() > kOverflow16) {
        throw std::length_error("A ZIP entry's name takes at most 65535 bytes");
    }
    // end_ moves past the stored size before any data is written, so storedSize must be known in
    // advance and exactly that many bytes written at the returned offset.
    entries_.push_back({entry, end_});
    const std::uint64_t dataOffset = end_ + writeLocalHeader(entries_.back());
    end_ = dataOffset + entry.storedSize;
    return dataOffset;
}

void ZipWriter::addEntry(const ZipEntry& entry, std::string_view storedData) {
    write(addEntry(entry), storedData);
}

void ZipWriter::setLastCrc32(std::uint32_t crc32) {
    // Needs at least one entry; the rewritten header keeps its length because neither the sizes
    // nor the name change, so the data after it is untouched.
    entries_.back().entry.crc32 = crc32;
    writeLocalHeader(entries_.back());
}

void ZipWriter::finish(std::size_t listedFirst) {
    if (listedFirst != 0 && listedFirst >= entries_.size()) {
        throw std::out_of_range("No ZIP entry to list first");
    }
    if (!entries_.empty()) {
        // Moves the entry at listedFirst to the front and keeps the others in order: A, B, C with
        // listedFirst 2 are listed as C, A, B.
        std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(listedFirst),
                    entries_.begin() + static_cast<std::ptrdiff_t>(listedFirst) + 1);
    }
    const std::uint64_t directoryOffset = end_;
    LittleEndian directory;
    for (const Written& written : entries_) {
        const ZipEntry& entry = written.entry;
        // Only the fields that overflow move to the ZIP64 field, in this order.
        LittleEndian zip64;
        for (const std::uint64_t value : {entry.size, entry.storedSize, written.headerOffset}) {
            if (overflows(value)) {
                zip64.u64(value);
            }
        }
        const std::string& extra = zip64.bytes();
        directory.u32(kCentralHeader).u16(kMadeBy);
        writeCommonFields(directory, entry, written.headerOffset);
        directory.u16(entry.name.size())
            .u16(extra.empty() ? 0 : 4 + extra.size())
            .u16(0)  // comment
            .u16(0)  // disk
            .u16(0)  // internal attributes
            .u32(kRegularFileReadableByAll << 16)
            .u32OrOverflow(written.headerOffset)
            .text(entry.name);
        if (!extra.empty()) {
            directory.u16(kZip64Extra).u16(extra.size()).text(extra);
        }
    }
    const std::uint64_t directorySize = directory.bytes().size();
    const std::uint64_t count = entries_.size();
    const bool zip64 =
        count >= kOverflow16 || overflows(directorySize) || overflows(directoryOffset);
    if (zip64) {
        const std::uint64_t recordOffset = directoryOffset + directorySize;
        directory.u32(kZip64End)
            .u64(44)  // the record's size after this field
            .u16(kMadeBy)
            .u16(kVersionZip64)
            .u32(0)  // this disk
            .u32(0)  // the directory's disk
            .u64(count)
            .u64(count)
            .u64(directorySize)
            .u64(directoryOffset);
        directory.u32(kZip64EndLocator).u32(0).u64(recordOffset).u32(1);
    }
    // The classic end record holds the counts clamped to 16 bits, and 0xFFFF there sends readers
    // to the ZIP64 record.
    const std::uint64_t shortCount = std::min<std::uint64_t>(count, kOverflow16);
    directory.u32(kEnd)
        .u16(0)
        .u16(0)
        .u16(shortCount)
        .u16(shortCount)
        .u32OrOverflow(directorySize)
        .u32OrOverflow(directoryOffset)
        .u16(0);  // comment
    write(directoryOffset, directory.bytes());
    end_ = directoryOffset + directory.bytes().size();
}

}  // namespace corvane
