#include "geotag/photo_exif.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <exiv2/exiv2.hpp>

#include "exif_block.h"
#include "geotag/jpeg_segments.h"

namespace corvane {

namespace {

// EXIF blocks sit in the first segments of a file and hold at most 64 KB, so a prefix of this size
// nearly always answers at once.
constexpr std::size_t kFirstReadSize = 128 * 1024;

std::string readFailure(const std::filesystem::path& photo, const std::string& reason) {
    return "Cannot read photo \"" + photo.string() + "\". " + reason;
}

// The next prefix of the file, twice as long as the last one; false at the end of the file.
bool readMore(std::ifstream& in, std::string& bytes, const std::filesystem::path& photo) {
    const std::size_t have = bytes.size();
    bytes.resize(have == 0 ? kFirstReadSize : have * 2);
    in.read(bytes.data() + have, static_cast<std::streamsize>(bytes.size() - have));
    bytes.resize(have + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        throw PhotoReadError(readFailure(photo, std::strerror(errno)));
    }
    return in.gcount() > 0;
}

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
    std::ifstream in(photo, std::ios::binary);
    if (!in) {
        throw PhotoReadError(readFailure(photo, std::strerror(errno)));
    }
    std::string bytes;
    for (;;) {
        const bool grew = readMore(in, bytes, photo);
        const JpegExifScan scan = scanForExifSegment(bytes, !grew || in.eof());
        switch (scan.status) {
            case JpegExifScan::Status::Found:
                return photoExifFrom(bytes, scan.exif, photo);
            case JpegExifScan::Status::NeedsMore:
                continue;
            default:
                return {};
        }
    }
}

}  // namespace corvane
