#pragma once

#include <string>
#include <string_view>

#include "geotag/gps_coordinate.h"

namespace corvane {

// Writes GPS tags 0 to 4 (version 2.2.0.0, the references as a letter and its NUL, degrees,
// minutes and seconds as three rationals) into a TIFF block without moving any byte of it, so
// that every offset in it, those inside maker notes included, still points at what it did.
// When the GPS directory holds each of the five tags and the two coordinates have 24 bytes of
// their own, the values are written where the old ones were. Otherwise a new GPS directory, with
// the photo's other GPS entries as they were, is appended after the block's last byte; IFD0's GPS
// pointer is set to it, or, when IFD0 has none, a copy of IFD0 with one added is appended too and
// the header points to that copy. Throws tiff::StructureError when the block's directories cannot
// be trusted.
std::string tiffWithGpsPosition(std::string_view block, const GpsPosition& position);

}  // namespace corvane
