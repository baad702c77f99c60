#include "geotag/photo_exif.h"

#include <exiv2/exiv2.hpp>

#include "exif_block.h"
#include "exiv2_messages.h"
#include "geotag/jpeg_segments.h"
#include "photo_file.h"

namespace corvane {

namespace {

// EXIF blocks sit in the first segments of a file and hold at most 64 KB, so a prefix of this size
// nearly always answers at once.
constexpr std::size_t kFirstReadSize = 128 * 1024;

ExifGpsCoordinate gpsCoordinate(const Exiv2::ExifData& exif, const char* referenceKey,
                                const char* valueKey) {
    ExifGpsCoordinate coordinate;
    const auto reference = exif.findKey(Exiv2::ExifKey(referenceKey));
    if (reference != exif.end()) {
        coordinate.reference = reference->toString();
    }
    const auto value = exif.findKey(Exiv2::ExifKey(valueKey));
    if (value != exif.end()) {
        const long count = std::min<long>(value->count(), 3);
        for (long i = 0; i < count; ++i) {
            const Exiv2::Rational part = value->toRational(i);
            coordinate.degreesMinutesSeconds[static_cast<std::size_t>(i)] =
                static_cast<double>(part.first) / (part.second == 0 ? 1 : part.second);
        }
    }
    return coordinate;
}

PhotoExif photoExifFrom(std::string_view bytes, const ExifSegment& segment,
                        const std::filesystem::path& photo) {
    PhotoExif result;
    result.hasExif = true;
    const Exiv2::ExifData exif = decodeExifBlock(bytes, segment, photo).data;
    const auto original = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    if (original != exif.end()) {
        result.dateTimeOriginal = original->toString();
    }
    result.latitude =
        gpsCoordinate(exif, "Exif.GPSInfo.GPSLatitudeRef", "Exif.GPSInfo.GPSLatitude");
    result.longitude =
        gpsCoordinate(exif, "Exif.GPSInfo.GPSLongitudeRef", "Exif.GPSInfo.GPSLongitude");
    return result;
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
