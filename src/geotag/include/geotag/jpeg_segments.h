#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// Where a JPEG's EXIF block lies: the APP1 segment from its marker to its end, and the TIFF data
// after the "Exif" 0 0 signature.
struct ExifSegment {
    std::size_t segmentBegin = 0;
    std::size_t segmentEnd = 0;
    std::size_t tiffBegin = 0;
    std::size_t tiffSize() const { return segmentEnd - tiffBegin; }
};

struct JpegExifScan {
    enum class Status {
        Found,      // exif says where the block lies
        NotJpeg,    // no start-of-image marker
        NoExif,     // the header segments (up to the image data) hold no EXIF block
        NeedsMore,  // the bytes end inside the header segments; scan a longer prefix
        Damaged,    // a JPEG whose header segments are cut short or broken before any EXIF block
    };
    Status status = Status::NotJpeg;
    ExifSegment exif;
    // What is wrong with a damaged header, such as "the file ends inside its header segments".
    std::string_view damage;
    // Whether a multi-picture index (APP2 "MPF") comes before the EXIF segment: its offsets count
    // from inside it to images after the main one, so the EXIF segment cannot change its size.
    bool pictureIndexBefore = false;
};

// Finds the first APP1 segment whose data begins with "Exif" 0 0 among the segments before the
// image data. bytes is the file or a prefix of it; wholeFile says which, so that a header cut
// short by the end of the file counts as damaged rather than asking for more.
JpegExifScan scanForExifSegment(std::string_view bytes, bool wholeFile);

}  // namespace corvane
