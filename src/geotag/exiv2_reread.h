#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <exiv2/exif.hpp>

#include "geotag/gps_coordinate.h"
#include "geotag/jpeg_segments.h"

namespace corvane {

// An EXIF block as the EXIF library reads it, with the library's complaints about it.
struct Exiv2Reading {
    Exiv2::ExifData data;
    std::vector<std::string> messages;
};

// Decodes the EXIF segment of a JPEG's bytes. The complaints also reach the thread's enclosing
// message capture. Throws PhotoReadError, carrying the library's reason, when it cannot.
Exiv2Reading readWithExiv2(std::string_view jpeg, const ExifSegment& segment,
                           const std::filesystem::path& photo);

// What the library finds wrong with a rewritten block: a tag that vanished, appeared or reads
// differently (GPS tags 0 to 4 and IFD0's GPS pointer aside), a written tag that does not read as
// the position, or a complaint it did not have about the old block. Empty when all is well.
std::optional<std::string> exiv2Objection(const Exiv2Reading& before, const Exiv2Reading& after,
                                          const GpsPosition& position);

}  // namespace corvane
