/*
 * Decodes the TIFF data inside a JPEG's EXIF segment with the EXIF library, and words the read
 * errors a damaged EXIF block or damaged header segments raise as PhotoReadError messages naming
 * the photo.
 */
#include "exif_block.h"

#include <exiv2/error.hpp>

#include "geotag/photo_exif.h"

namespace corvane {

DecodedExifBlock decodeExifBlock(std::string_view bytes, const ExifSegment& segment,
                                 const std::filesystem::path& photo) {
    DecodedExifBlock block;
    // The TIFF data starts tiffBegin bytes into the whole file's bytes; its length is passed as
    // tiffSize.
    const auto* tiff = reinterpret_cast<const Exiv2::byte*>(bytes.data() + segment.tiffBegin);
    try {
        block.byteOrder = Exiv2::ExifParser::decode(block.data, tiff,
                                                    static_cast<std::uint32_t>(segment.tiffSize()));
    } catch (const Exiv2::AnyError& error) {
        throw PhotoReadError("The EXIF block of \"" + photo.string() +
                             "\" cannot be read: " + error.what());
    }
    // The decoder can report a missing TIFF header through the byte order instead of throwing, so
    // that case needs its own error.
    if (block.byteOrder == Exiv2::invalidByteOrder) {
        throw PhotoReadError("The EXIF block of \"" + photo.string() +
                             "\" cannot be read: it does not begin with a TIFF header");
    }
    return block;
}

std::string notReadableJpeg(const std::filesystem::path& photo, std::string_view damage) {
    return "Cannot read photo \"" + photo.string() +
           "\". It is not a readable JPEG: " + std::string(damage) + ".";
}

}  // namespace corvane
