#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "geotag/gps_coordinate.h"
#include "geotag/photo_exif.h"
#include "tracklog/track_point.h"

namespace corvane {

// A photo that could not be rewritten; what() names it and gives the reason. The photo on disk is
// as it was before the attempt.
class PhotoWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A photo whose GPS tags cannot be written without damaging it: its EXIF structure is broken, or
// the EXIF segment would outgrow what a JPEG segment holds. The photo is left byte for byte.
class PhotoRefusedError : public PhotoWriteError {
public:
    using PhotoWriteError::PhotoWriteError;
};

// The largest data a JPEG segment holds after its length field: "Exif" 0 0 and the TIFF block.
inline constexpr std::size_t kLargestSegmentData = 65533;

// The JPEG with the position written into its EXIF block's GPS tags 0 to 4 (see
// tiffWithGpsPosition): only the EXIF segment's length and TIFF block change; every other byte,
// other segments, image data and trailing bytes included, is copied as it was. Empty for bytes
// that are not a JPEG or hold no EXIF block. Throws PhotoReadError for a JPEG whose header
// segments are cut short or broken and PhotoRefusedError for a block that cannot take the tags
// unharmed; both give the reason only, without a file name.
std::optional<std::string> jpegWithGpsPosition(std::string_view jpeg, const GpsPosition& position);

// Writes the fix's position into the photo's EXIF GPS tags as jpegWithGpsPosition does, after the
// EXIF library has read the new block back: the written tags must read as written, every other tag
// as before, and the library must have no new complaint. Returns false, leaving the file alone,
// when there is no regular file or it has no EXIF block. The new file replaces the old one
// atomically and keeps its permissions; a photo that already holds the position is not
// rewritten. Throws PhotoReadError when the photo cannot be read, PhotoRefusedError when it
// cannot take the tags unharmed and PhotoWriteError when it cannot be written.
bool writeGpsInfoToPicture(const std::filesystem::path& photo, const TrackPoint& fix);

// The same with a position worked out elsewhere, such as one interpolated between two fixes.
bool writeGpsPositionToPicture(const std::filesystem::path& photo, const GpsPosition& position);

}  // namespace corvane
