#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

// A photo's CRC-32 and the state of its file when it was read, so that the bytes packed later
// are known to be the ones summed.
struct KmzPhotoChecksum {
    PhotoIdentity identity;
    std::uint32_t crc32 = 0;
};

// Reads each photo once for the CRC-32 the archive's headers hold before the data. Asks
// stopRequested before each photo and stops early, returning what it has, when it says so.
// Throws KmzPhotoError.
std::vector<KmzPhotoChecksum> checksumPhotos(const std::vector<KmzPhoto>& photos,
                                             const std::function<bool()>& stopRequested);

// Writes the ZIP archive of a KMZ into file: the deflated KML document first under kmlName, then
// the photos in their order, stored (JPEG data does not shrink) and copied by the kernel, each
// under its archive name at the root. The caller commits file. Throws FileWriteError naming the
// archive, KmzPhotoError, or KmzCancelled when cancel is set before the last photo.
void writeKmzArchive(SafeReplace& file, const std::string& kmlName, const Deflater& kml,
                     const std::vector<KmzPhoto>& photos,
                     const std::vector<KmzPhotoChecksum>& checksums,
                     const std::atomic<bool>& cancel);

}  // namespace corvane
