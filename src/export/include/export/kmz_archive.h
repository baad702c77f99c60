#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "export/kmz_photo_names.h"

namespace corvane {

// Thrown when the cancel flag stopped the archive before it was complete.
struct KmzCancelled : std::exception {
    const char* what() const noexcept override { return "The KMZ export was cancelled"; }
};

// Writes the ZIP archive of a KMZ: the KML document first under kmlName, deflated at level 9,
// then the photos in their order, stored uncompressed (JPEG data does not shrink), each under its
// bare archive name at the root. The archive replaces target only once complete; on an error or a
// cancel the target keeps what it held.
void writeKmzArchive(const std::filesystem::path& target, const std::string& kmlName,
                     const std::filesystem::path& kmlFile, const std::vector<KmzPhoto>& photos,
                     const std::atomic<bool>& cancel);

}  // namespace corvane
