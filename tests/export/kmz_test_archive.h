#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

struct ArchiveEntry {
    std::string name;
    int method;     // 0 stored, 8 deflated
    int levelBits;  // general purpose bits 1 and 2: 1 maximum compression, 3 the fastest
    std::string data;
};

// The archive as Python's zipfile reads it (CRC-32 checked), in the order of the central
// directory.
std::vector<ArchiveEntry> readArchive(const std::filesystem::path& archive);

// The smallest kind of file that is a JPEG image by its content: the start of image, a JFIF
// segment, the payload (which tells photos apart) and the end of image.
std::string jpegBytes(std::string_view payload);

}  // namespace corvane::test
