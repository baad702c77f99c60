#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/kmz_deflater.h"
#include "export/kmz_photo_file.h"
#include "export/kmz_photo_plan.h"
#include "fileio/safe_replace.h"

namespace corvane {

// Thrown when the cancel flag stopped the archive before it was complete.
struct KmzCancelled : std::exception {
    const char* what() const noexcept override { return "The KMZ export was cancelled"; }
};

// A photo that could not be read while the archive was made, or that changed after it was
// chosen; what() names it.
struct KmzPhotoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes the ZIP archive of a KMZ into file: the deflated KML document first under kmlName, then
// the photos in their order, stored (JPEG data does not shrink), each under its archive name at
// the root. Each photo is opened again with every check that chose it; a photo chosen by its
// preview has the preview taken again, which must still be a JPEG. The caller commits file.
// Throws FileWriteError naming the archive, KmzPhotoError, or KmzCancelled when cancel is set
// before the last photo.
void writeKmzArchive(SafeReplace& file, const std::string& kmlName, const Deflater& kml,
                     const std::vector<KmzPhoto>& photos, const KmzPhotoPreview& preview,
                     const std::atomic<bool>& cancel);

}  // namespace corvane
