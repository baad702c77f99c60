#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/kmz_photo_plan.h"
#include "tracklog/log_store.h"

namespace corvane {

struct KmzExportOptions {
    // Names the KML document inside the archive (name + ".kml") and the document itself.
    std::string name = "Corvane";
    // Positions 1, N, 2N... are exported, besides the last fix and every fix with a photo name;
    // below 1 counts as 1.
    int recordInterval = 1;
    // Hours the stored times are ahead of UTC; the time stamps are shifted back by them.
    int timeZoneDifferent = 0;
    // Where a photo that is no JPEG (a camera's RAW file) gets the JPEG preview packed in its
    // place; without one, such photos are left out.
    KmzPhotoPreview photoPreview = {};
};

struct KmzExportResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    // Why the export failed; empty otherwise.
    std::string error;
    // The exported fixes whose photos were left out of a written archive, in view order.
    std::vector<KmzSkippedPhoto> skippedPhotos;

    bool written() const { return outcome == Outcome::Written; }
};

// Told after each record of the view has been visited, with the number visited so far.
using KmzProgress = std::function<void(std::size_t recordsVisited)>;

// "Convert to KMZ": writes the view of store with the photos of its exported fixes to the archive
// at target. Only regular JPEG files at the place a fix names are packed (see KmzPhotoPlan), or
// the JPEG previews that other photos there embed, when options give a reader of them; a
// fix whose photo is left out keeps its placemark, without the photo, and is reported. The
// archive is written through SafeReplace, with no scratch file anywhere: a failed, cancelled or
// killed export leaves target as it was and nothing beside it. The cancel flag is read between
// records and between photos. The store's cursor is not moved.
KmzExportResult exportViewToKmz(const LogStore& store, const std::filesystem::path& target,
                                const KmzExportOptions& options, const KmzProgress& progress,
                                const std::atomic<bool>& cancel);

}  // namespace corvane
