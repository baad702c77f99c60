#pragma once

#include <filesystem>
#include <stdexcept>

#include "tracklog/track_point.h"

namespace corvane {

// A photo that could not be rewritten; what() names it and gives the reason. The photo on disk is
// as it was before the attempt.
class PhotoWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the fix's position into the photo's EXIF GPS tags 0 to 4 (version 2.2.0.0, latitude and
// longitude with their references). Only the EXIF segment changes: every other tag, segment, the
// image data and any bytes after it stay as they were, and the photo is never re-encoded. The
// reference is "S" only when NS is exactly "S", else "N"; likewise "W" and "E".
// Returns false, leaving the file alone, when there is no file or it has no EXIF block. The new
// file replaces the old one atomically and keeps its permissions. Throws PhotoReadError when the
// photo cannot be read and PhotoWriteError when it cannot be written.
bool writeGpsInfoToPicture(const std::filesystem::path& photo, const TrackPoint& fix);

}  // namespace corvane
