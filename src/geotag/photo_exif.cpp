#include "geotag/photo_exif.h"

#include "exif_block.h"
#include "exif_fields.h"
#include "exiv2_messages.h"
#include "geotag/jpeg_segments.h"
#include "photo_file.h"

namespace corvane {

namespace {

// EXIF blocks sit in the first segments of a file and hold at most 64 KB, so a prefix of this size
// nearly always answers at once.
constexpr std::size_t kFirstReadSize = 128 * 1024;

PhotoExif photoExifFrom(std::string_view bytes, const ExifSegment& segment,
                        const std::filesystem::path& photo) {
    return photoExifOf(decodeExifBlock(bytes, segment, photo).data);
}

}  // namespace

PhotoExif readPhotoExif(const std::filesystem::path& photo) {
    const Exiv2MessageCapture messages(photo.string());
    PhotoFile file(photo);
    std::string bytes;
    // Each further read doubles the prefix.
    for (std::size_t chunk = kFirstReadSize;; chunk = bytes.size()) {
        const bool wholeFile = file.append(bytes, chunk) < chunk;
        const JpegExifScan scan = scanForExifSegment(bytes, wholeFile);
        switch (scan.status) {
            case JpegExifScan::Status::Found:
                return photoExifFrom(bytes, scan.exif, photo);
            case JpegExifScan::Status::NeedsMore:
                continue;
            case JpegExifScan::Status::Damaged:
                throw PhotoReadError(notReadableJpeg(photo, scan.damage));
            case JpegExifScan::Status::NotJpeg:
            case JpegExifScan::Status::NoExif:
                return {};
        }
    }
}

}  // namespace corvane
