#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "geotag/geotag_options.h"

namespace corvane {

// The extensions (lower case, without the dot) of the camera RAW formats, HEIF, AVIF and TIFF:
// photos whose files are never rewritten, since a writer of our own for each is out of reach and
// a damaged original is lost for good. Their tags go into an XMP sidecar instead.
std::span<const std::string_view> sidecarOnlyExtensions();

// Whether the photo's name, letter case ignored, ends in one of those extensions.
bool isSidecarOnlyPhoto(const std::filesystem::path& photo);

// Whether a photo's tags go into a sidecar rather than into the photo itself.
bool tagsGoToSidecar(const std::filesystem::path& photo, const GeotagOptions& options);

// The sidecar beside a photo: "IMG_1.CR2.xmp", or "IMG_1.xmp" for SidecarName::BaseName.
std::filesystem::path sidecarPathOf(const std::filesystem::path& photo, SidecarName name);

}  // namespace corvane
