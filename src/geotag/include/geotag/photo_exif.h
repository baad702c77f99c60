#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane {

// A photo that cannot be read, or whose EXIF block cannot be decoded; what() names the file and
// carries the system's or the EXIF library's own reason.
class PhotoReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A path that names no regular file (a folder, a FIFO, a device): never opened, since opening a
// FIFO waits for a writer and a device may never end.
class PhotoNotRegularError : public PhotoReadError {
public:
    using PhotoReadError::PhotoReadError;
};

// One GPS coordinate as a photo carries it: the reference letter text and degrees, minutes and
// seconds, each a rational read as numerator / denominator (a zero denominator read as 1).
// Missing tags read as the empty text and zeros.
struct ExifGpsCoordinate {
    std::string reference;
    std::array<double, 3> degreesMinutesSeconds{};
};

// What geotagging and the photo panel read from a photo.
struct PhotoExif {
    // True only for a JPEG with an APP1 segment whose data begins with "Exif" 0 0 or, read by
    // readPhotoMetadata, a sidecar-only photo in which the EXIF library finds EXIF data.
    bool hasExif = false;
    // DateTimeOriginal (0x9003) as the photo holds it, without its terminating NUL; empty when
    // the tag is missing.
    std::string dateTimeOriginal;
    ExifGpsCoordinate latitude;
    ExifGpsCoordinate longitude;
};

// Reads only a photo's header segments, never its image data, so it stays cheap for camera-size
// files. Any file that is not a JPEG has no EXIF. Throws PhotoNotRegularError for a path that
// names no regular file, and PhotoReadError when the file cannot be read, when it is a JPEG whose
// header segments are cut short or broken, or when its EXIF block cannot be decoded. The EXIF
// library's messages about the photo join its outcome in a mapping run; elsewhere they go to
// standard error, labelled with the photo.
PhotoExif readPhotoExif(const std::filesystem::path& photo);

}  // namespace corvane
