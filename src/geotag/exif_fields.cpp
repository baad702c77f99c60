/*
 * Gathers what geotagging and the photo panel use from decoded EXIF: the original capture time
 * text and the GPS latitude and longitude, each as a reference letter plus up to three rational
 * parts turned into doubles. A result from here always has hasExif set, even when none of these
 * tags is present.
 */
#include "exif_fields.h"

#include <algorithm>

namespace corvane {

namespace {

ExifGpsCoordinate gpsCoordinate(const Exiv2::ExifData& exif, const char* referenceKey,
                                const char* valueKey) {
    ExifGpsCoordinate coordinate;
    const auto reference = exif.findKey(Exiv2::ExifKey(referenceKey));
    if (reference != exif.end()) {
        coordinate.reference = reference->toString();
    }
    const auto value = exif.findKey(Exiv2::ExifKey(valueKey));
    if (value != exif.end()) {
        // At most three parts are read; a shorter value leaves the later parts as the
        // default-constructed coordinate holds them.
        const long count = std::min<long>(value->count(), 3);
        for (long i = 0; i < count; ++i) {
            const Exiv2::Rational part = value->toRational(i);
            // A zero denominator is treated as 1, so 5/0 reads as 5 rather than dividing by zero.
            coordinate.degreesMinutesSeconds[static_cast<std::size_t>(i)] =
                static_cast<double>(part.first) / (part.second == 0 ? 1 : part.second);
        }
    }
    return coordinate;
}

}  // namespace

PhotoExif photoExifOf(const Exiv2::ExifData& exif) {
    PhotoExif result;
    result.hasExif = true;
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

}  // namespace corvane
