#pragma once

#include <exiv2/exif.hpp>

#include "geotag/photo_exif.h"

namespace corvane {

// What geotagging and the photo panel take from decoded EXIF data, whatever file it came from.
PhotoExif photoExifOf(const Exiv2::ExifData& exif);

}  // namespace corvane
