#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/track_format.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/track_point.h"

namespace corvane {

// Told how far an import has come: bytes read of the file, and its size (0 when unknown, as for
// gpsbabel's output).
using ImportProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct ImportOptions {
    TrackFormatChoice format;
    // Hours added to the file's UTC times, as downloads add the parameters' daylight-saving
    // offset, so that photos match imported tracks on the same clock. -12 to 12.
    int hourOffset = 0;
    ImportProgress progress;
    // Set by another thread to stop the import; null when the caller never cancels.
    const std::atomic<bool>* cancel = nullptr;
    // The gpsbabel program, looked up in PATH when it has no folder.
    std::string gpsbabelProgram = "gpsbabel";
};

// Things an import skipped or could not tell, which do not stop it.
enum class ImportProblemKind {
    BadChecksum,         // an NMEA sentence whose checksum does not match its text
    UnreadableSentence,  // a line that is no NMEA sentence, or an RMC or GGA whose fields do not
                         // read
    UnreadableRow,       // a CSV row whose values do not read
    RowWithoutPosition,  // a CSV row without latitude and longitude (or at 0, 0)
};

struct ImportProblem {
    ImportProblemKind kind;
    std::size_t count = 0;
    std::size_t firstLine = 0;  // 1-based; 0 when the problem is not about one line

    bool operator==(const ImportProblem&) const = default;
};

// "3 NMEA sentences with a wrong checksum, skipped (the first at line 12)".
std::string describeImportProblem(const ImportProblem& problem);

// A whole imported log. The fixes are in file order, ready for LogStore::assign: track points
// with MODE 1 and JOURNEY_INDEX numbering the track segments (and routes) from 1 in file order,
// landmarks with MODE -1 and JOURNEY_INDEX 0. Times are the file's UTC plus the hour offset; a
// point without a time has a null GPS_DATETIME; ALTITUDE is in whole metres, SPEED in km/h (from
// the file, or else from the distance and time to the point before it in its segment; null when
// neither tells).
struct ImportedLog {
    std::vector<TrackPoint> fixes;
    TrackFormat format = TrackFormat::Auto;  // the format read (never Auto)
    std::string gpsbabelFormat;              // with TrackFormat::Gpsbabel
    std::size_t trackPoints = 0;
    std::size_t landmarks = 0;
    std::size_t journeys = 0;
    std::size_t fixesWithoutTime = 0;
    std::vector<ImportProblem> problems;
};

// What an import found, for the user: "1234 track points in 3 journeys and 5 landmarks read as
// gpx", then a line on fixes without a time and one per problem.
std::string describeImport(const ImportedLog& log);

// A file that cannot be imported. what() names the file and, where it applies, the line; file()
// and line() (0 when not about one line) say the same for callers. A LogReadError, so that a
// caller of both readers needs one handler.
class TrackImportError : public LogReadError {
public:
    TrackImportError(const std::filesystem::path& file, std::size_t line,
                     const std::string& message);
};

// Thrown when the cancel flag stopped an import.
struct ImportCancelled : std::exception {
    const char* what() const noexcept override { return "The import was cancelled"; }
};

// The format importTrackFile reads file as: the one chosen, or else the one its content (then its
// extension) shows; a missing file whose name ends in .nav is a NAV log (an empty one). Reads the
// file's first bytes only. Throws TrackImportError when nothing tells, or the file cannot be
// read.
TrackFormat recogniseTrackFile(const std::filesystem::path& file, const TrackFormatChoice& choice);

// Reads a whole track file: the format chosen in options, or the one its content (then its
// extension) shows. NAV files are read by the log file reader as they stand (no hour offset).
// Returns a whole log or throws (TrackImportError, LogReadError for NAV, ImportCancelled); no
// fix of a failed import is returned. options.hourOffset outside -12 to 12 throws
// std::invalid_argument.
ImportedLog importTrackFile(const std::filesystem::path& file, const ImportOptions& options);

// The same over bytes already in memory; name is what messages call them and what the extension
// is taken from. gpsbabel formats need a file.
ImportedLog importTrackBytes(std::string_view bytes, const std::filesystem::path& name,
                             const ImportOptions& options);

}  // namespace corvane
