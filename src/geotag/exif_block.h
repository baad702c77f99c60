#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <exiv2/exif.hpp>

#include "geotag/jpeg_segments.h"

namespace corvane {

struct DecodedExifBlock {
    Exiv2::ExifData data;
    Exiv2::ByteOrder byteOrder = Exiv2::invalidByteOrder;
};

// Decodes the TIFF data of a JPEG's EXIF segment. Throws PhotoReadError, carrying the EXIF
// library's own message, when the block cannot be decoded.
DecodedExifBlock decodeExifBlock(std::string_view bytes, const ExifSegment& segment,
                                 const std::filesystem::path& photo);

// The message of a PhotoReadError for a JPEG whose header segments are damaged.
std::string notReadableJpeg(const std::filesystem::path& photo, std::string_view damage);

}  // namespace corvane
