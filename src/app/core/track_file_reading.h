#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "import/track_import.h"
#include "tracklog/log_filter.h"
#include "tracklog/track_point.h"

namespace corvane::app {

// How a log file is read: its format (or Auto to recognise it), the hours added to the UTC times
// of other formats, and the gpsbabel program that reads formats of its own.
struct TrackFileOptions {
    TrackFormatChoice format;
    int hourOffset = 0;
    std::string gpsbabelProgram = "gpsbabel";
};

// The fixes of a log file in file order, and what the import found in a file of another format.
struct TrackFile {
    std::vector<TrackPoint> fixes;
    // None for a NAV log. Its fixes have moved to the member above.
    std::optional<ImportedLog> import;
};

// Reads file in the format chosen, or else the one its content (then its extension) shows. A NAV
// log goes to the log reader as it always did, with no pass more; other formats go through the
// import, which tells check of the bytes read. None when check stopped the import. Throws the
// reader's LogReadError (a TrackImportError for other formats); then no fix is returned.
std::optional<TrackFile> readTrackFile(const std::filesystem::path& file,
                                       const TrackFileOptions& options,
                                       const ProgressCheck& check = {});

}  // namespace corvane::app
