/*
 * Decides by file extension whether a photo's GPS tags go to an XMP sidecar rather than into the
 * file, and names that sidecar.
 */
#include "geotag/photo_formats.h"

#include <algorithm>
#include <array>

#include "tracklog/text_encoding.h"

namespace corvane {

namespace {

// Lowercase and without the dot; the comparison with a photo's extension ignores case.
constexpr auto kSidecarOnlyExtensions = std::to_array<std::string_view>(
    {"3fr",  "arw", "avif", "cr2", "cr3", "crw", "dng",  "erf", "heic",
     "heif", "hif", "iiq",  "mrw", "nef", "nrw", "orf",  "pef", "raf",
     "rw2",  "rwl", "sr2",  "srf", "srw", "tif", "tiff", "x3f"});

}  // namespace

std::span<const std::string_view> sidecarOnlyExtensions() {
    return kSidecarOnlyExtensions;
}

bool isSidecarOnlyPhoto(const std::filesystem::path& photo) {
    const std::string extension = photo.extension().string();
    // An extension shorter than two characters is empty or just the dot, so there is nothing to
    // compare.
    if (extension.size() < 2) {
        return false;
    }
    const std::string_view bare = std::string_view(extension).substr(1);
    return std::any_of(kSidecarOnlyExtensions.begin(), kSidecarOnlyExtensions.end(),
                       [bare](std::string_view known) { return equalsIgnoringCase(bare, known); });
}

bool tagsGoToSidecar(const std::filesystem::path& photo, const GeotagOptions& options) {
    // The jpegSidecars option sends every photo's tags to a sidecar; without it, only the listed
    // formats use one.
    return options.jpegSidecars || isSidecarOnlyPhoto(photo);
}

std::filesystem::path sidecarPathOf(const std::filesystem::path& photo, SidecarName name) {
    std::filesystem::path sidecar = photo;
    // BaseName swaps the extension, so IMG_1.CR2 gives IMG_1.xmp; otherwise the suffix is added,
    // giving IMG_1.CR2.xmp.
    if (name == SidecarName::BaseName) {
        return sidecar.replace_extension(".xmp");
    }
    return sidecar += ".xmp";
}

}  // namespace corvane
