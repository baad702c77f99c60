#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tracklog/track_point.h"

namespace corvane {

// A log file that cannot be read. what() is the message users see; the file and the line (1-based,
// 0 when the failure is not about one line) say where.
class LogReadError : public std::runtime_error {
public:
    LogReadError(const std::string& message, std::filesystem::path file, std::size_t line)
        : std::runtime_error(message), file_(std::move(file)), line_(line) {}
    const std::filesystem::path& file() const { return file_; }
    std::size_t line() const { return line_; }

private:
    std::filesystem::path file_;
    std::size_t line_;
};

inline constexpr std::size_t kMaxLogLineCharacters = 2046;
inline constexpr std::size_t kMaxLogColumns = 120;

// Reads a whole log file into its fixes, in file order. A missing file gives no fixes and no error.
// The text is UTF-8, or Windows-1252 when it is not valid UTF-8. Throws LogReadError when the file
// cannot be opened or a line breaks the format's limits; then no fix is returned at all.
std::vector<TrackPoint> readLogFile(const std::filesystem::path& file);

// The same rules over text already in memory (bytes as they would be in a file).
std::vector<TrackPoint> parseLogText(std::string_view bytes);

// Converts one line (without its line end) into a fix; the line is in UTF-8.
TrackPoint parseLogLine(std::string_view line);

}  // namespace corvane
