#pragma once

#include <filesystem>
#include <string>

#include "geotag/gps_coordinate.h"

namespace corvane {

// The two texts an XMP packet holds a position in, "22,32.59266667N" and "113,54.20400000E":
// degrees, then minutes with eight decimals (a millimetre), then the reference letter; the same
// degrees, minutes and seconds as the EXIF tags would hold.
struct XmpGpsTexts {
    std::string latitude;
    std::string longitude;
};
XmpGpsTexts xmpGpsTexts(const GpsPosition& position);

// Writes the position into an XMP sidecar: exif:GPSLatitude, exif:GPSLongitude and
// exif:GPSVersionID 2.2.0.0. A missing sidecar is made; an existing one is updated and keeps
// every other property it holds (its XML comments and layout aside), which the EXIF library
// checks by reading the new packet back before anything is written. The file is replaced
// atomically, and not at all when it holds the position already: returns whether it was written.
// Throws PhotoReadError when the sidecar cannot be read, PhotoRefusedError when it is no regular
// file, holds no XMP packet or would not read back as it should, and PhotoWriteError when it
// cannot be written; a refused or failed sidecar is left as it was.
bool writeGpsSidecar(const std::filesystem::path& sidecar, const GpsPosition& position);

}  // namespace corvane
