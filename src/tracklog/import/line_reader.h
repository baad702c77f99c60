#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "byte_source.h"

namespace corvane::import {

// Cuts a byte stream into lines (LF, CR LF and a lone CR each end one), reading in blocks.
class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = 1 << 20;

    // file names the stream in errors.
    LineReader(ByteSource& source, const std::filesystem::path& file);

    // The next line without its end; false at the end of the stream. Throws TrackImportError for
    // a line longer than kMaxLineBytes (no text file of fixes has one).
    bool next(std::string_view& line);
    // 1-based number of the line next() returned last.
    std::size_t lineNumber() const { return lineNumber_; }

private:
    bool refill();
    // The first line without a UTF-8 byte order mark.
    std::string_view withoutByteOrderMark(std::string_view line) const;

    ByteSource& source_;
    const std::filesystem::path& file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool endOfInput_ = false;
    bool skipLineFeed_ = false;
    std::size_t lineNumber_ = 0;
};

}  // namespace corvane::import
