#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One member of a ZIP archive, described before its data is written.
struct ZipEntry {
    enum class Method : std::uint16_t { Stored = 0, Deflated = 8 };
    // UTF-8; marked as such when it is not plain ASCII.
    std::string name;
    Method method = Method::Stored;
    // The zlib level the data was deflated at; it only sets the header's hint.
    int deflateLevel = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
    std::uint64_t storedSize = 0;
    std::time_t modified = 0;
};

// Lays out a ZIP archive in a file opened for writing, front to back, with positioned writes: the
// caller writes each entry's data itself, in pieces as it reads them, where addEntry says, so
// that no byte is held or copied here. The ZIP64 forms are used only where a size, an offset or
// the number of entries needs them. Write errors are thrown as std::system_error.
class ZipWriter {
public:
    explicit ZipWriter(int fd) : fd_(fd) {}

    std::size_t entryCount() const { return entries_.size(); }
    // Writes the entry's local header and returns the offset its storedSize bytes of data go to.
    std::uint64_t addEntry(const ZipEntry& entry);
    // Writes the entry's local header and its data, held in memory.
    void addEntry(const ZipEntry& entry, std::string_view storedData);
    // For data summed while it is written: the CRC-32 of the entry added last, which its local
    // header is rewritten with.
    void setLastCrc32(std::uint32_t crc32);
    // Writes bytes at offset, retrying short writes. Another thread may write the data of an
    // entry already added this way while this one goes on adding entries.
    void write(std::uint64_t offset, std::string_view bytes) const;
    // Writes the central directory after the last entry's data, listing the entry added
    // listedFirst-th (counted from 0) first and the others in the order they were added: an
    // entry may be written after others yet be the one readers find first.
    void finish(std::size_t listedFirst = 0);

private:
    struct Written {
        ZipEntry entry;
        std::uint64_t headerOffset;
    };
    // Returns the header's size.
    std::size_t writeLocalHeader(const Written& written);

    int fd_;
    std::uint64_t end_ = 0;
    std::vector<Written> entries_;
};

}  // namespace corvane
