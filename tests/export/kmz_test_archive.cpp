/*
 * Test helpers that read a KMZ back through Python's zipfile and build the smallest JPEG bytes
 * that tell photos apart.
 */
#include "kmz_test_archive.h"

#include <gtest/gtest.h>

#include <sstream>

#include "export_test_fixes.h"

namespace corvane::test {

std::vector<ArchiveEntry> readArchive(const std::filesystem::path& archive) {
    // Python prints each entry's name and data in hex, so names with spaces or line breaks, and
    // binary data, each stay one whitespace-free field.
    const auto result = runCommand(
        "python3 -c 'import sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "for i in z.infolist(): print(i.filename.encode().hex(), i.compress_type, "
        "(i.flag_bits>>1)&3, z.read(i).hex())' " +
        shellQuoted(archive.string()));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<ArchiveEntry> entries;
    std::stringstream lines(result.output);
    const auto unhex = [](const std::string& hex) {
        std::string bytes;
        // A trailing odd hex digit is ignored.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    };
    for (std::string line; std::getline(lines, line);) {
        // An empty entry ends its line after the level.
        std::stringstream fields(line);
        std::string name;
        std::string data;
        ArchiveEntry entry;
        // For an empty entry the read into data fails and leaves it empty, which unhex turns into
        // empty bytes.
        fields >> name >> entry.method >> entry.levelBits >> data;
        entry.name = unhex(name);
        entry.data = unhex(data);
        entries.push_back(entry);
    }
    return entries;
}

std::string jpegBytes(std::string_view payload) {
    using namespace std::string_literals;
    return "\xFF\xD8"s + "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s +
           std::string(payload) + "\xFF\xD9"s;
}

}  // namespace corvane::test
