#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tracklog/track_point.h"

namespace corvane {

// A log file that cannot be read. reason() says what is wrong; the file and the line (1-based, 0
// when the failure is not about one line) say where. what(), the message users see, is the reason
// followed by the place: "CSV string is too long: 2008/03/15... (/logs/trip.nav, line 7)".
class LogReadError : public std::runtime_error {
public:
    LogReadError(const std::string& reason, std::filesystem::path file, std::size_t line);
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& file() const { return file_; }
    std::size_t line() const { return line_; }

private:
    std::string reason_;
    std::filesystem::path file_;
    std::size_t line_;
};

inline constexpr std::size_t kMaxLogLineCharacters = 2046;
inline constexpr std::size_t kMaxLogColumns = 120;

// Reads a whole log file into its fixes, in file order. A missing file gives no fixes and no error.
// The text is UTF-8 (a byte-order mark skipped), or Windows-1252 when it is not valid UTF-8, or
// UTF-16 when a byte-order mark or its first bytes say so. A quoted text may hold line ends, as the
// NAV export writes them. Throws LogReadError when the file cannot be opened or read, or a line
// breaks the format's limits; then no fix is returned at all.
std::vector<TrackPoint> readLogFile(const std::filesystem::path& file);

// The same rules over text already in memory (bytes as they would be in a file).
std::vector<TrackPoint> parseLogText(std::string_view bytes);

// Converts one record (without its line end) into a fix; the record is in UTF-8.
TrackPoint parseLogLine(std::string_view line);

}  // namespace corvane
