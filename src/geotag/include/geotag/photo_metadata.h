#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "geotag/photo_exif.h"

namespace corvane {

// What geotagging reads from a photo of any kind. A sidecar-only photo (isSidecarOnlyPhoto) is
// read by the EXIF library from a descriptor opened read-only, so the file cannot be changed;
// hasExif then says whether the library found EXIF data in it. Any other photo is read as
// readPhotoExif reads it. Throws PhotoNotRegularError and PhotoReadError as readPhotoExif does; a
// format the library cannot read is a PhotoReadError that says so in its words.
PhotoExif readPhotoMetadata(const std::filesystem::path& photo);

// The largest JPEG preview embedded in a photo the EXIF library reads (RAW files carry one for
// their cameras' screens), as a JPEG file's bytes; none when it holds none or cannot be read.
std::optional<std::string> embeddedJpegPreview(const std::filesystem::path& photo);

// The JPEG thumbnail an EXIF block carries, from the block's TIFF data (see scanForExifSegment);
// none when it carries none or the block is too damaged to find it. photo names the file in the
// library's messages, which are dropped: a missing thumbnail only costs its shortcut.
std::optional<std::string> exifThumbnailJpeg(std::string_view tiffData, const std::string& photo);

}  // namespace corvane
