#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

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
};

struct KmzExportResult {
    enum class Outcome { Written, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    // Why the export failed; empty otherwise.
    std::string error;

    bool written() const { return outcome == Outcome::Written; }
};

// Told after each record of the view has been visited, with the number visited so far.
using KmzProgress = std::function<void(std::size_t recordsVisited)>;

// "Convert to KMZ": writes the view of store with the photos of its exported fixes to the archive
// at target. Scratch files live in a private temporary folder; the archive replaces target only
// when complete, so a failed or cancelled export leaves target as it was. The cancel flag is read
// between records and while the archive is written. The store's cursor is not moved.
KmzExportResult exportViewToKmz(const LogStore& store, const std::filesystem::path& target,
                                const KmzExportOptions& options, const KmzProgress& progress,
                                const std::atomic<bool>& cancel);

}  // namespace corvane
