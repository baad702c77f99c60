#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "export/kmz_deflater.h"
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

// Writes the ZIP archive of a KMZ into file while its document is still being built: each photo
// is packed as soon as the document names it, on a thread of its own, stored (JPEG data does not
// shrink) under its archive name at the root, and the deflated document goes in after the last
// photo, once it is whole. The central directory lists the document first, where viewers look
// for it. Each photo is opened again with every check that chose it; a photo chosen by its
// preview has the preview taken again, which must still be a JPEG. The caller commits file.
class KmzArchiveWriter {
public:
    KmzArchiveWriter(SafeReplace& file, const KmzPhotoPreview& preview,
                     const std::atomic<bool>& cancel);
    // Stops after the photo being packed, when finish was not called or threw.
    ~KmzArchiveWriter();
    KmzArchiveWriter(const KmzArchiveWriter&) = delete;
    KmzArchiveWriter& operator=(const KmzArchiveWriter&) = delete;

    // Packs photo after those handed over before.
    void pack(KmzPhoto photo);
    // Waits until every photo is packed, then writes the document under kmlName and the central
    // directory. Throws FileWriteError naming the archive, KmzPhotoError, or KmzCancelled when
    // cancel was set before the document is written.
    void finish(const std::string& kmlName, const Deflater& kml);

private:
    class Packer;
    std::unique_ptr<Packer> packer_;
};

}  // namespace corvane
