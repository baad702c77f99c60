#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geotag/mapping_result.h"
#include "tracklog/date_time.h"

namespace corvane {

// What matching needs of a photo, read before any photo is matched or written.
struct PhotoCapture {
    std::filesystem::path photo;
    // Why the photo cannot be matched (no EXIF, no capture time, read failed, not a regular
    // file), with the reason; none when captureTime holds its capture time.
    std::optional<PhotoOutcome> failure;
    std::string reason;
    DateTime captureTime;
    // What the EXIF library said about the photo while it was read.
    std::vector<std::string> libraryMessages;
};

// Reads the photo's capture time: a JPEG's header segments only, any other photo through
// readPhotoMetadata. Never throws for a photo's fault: the failure says what went wrong.
PhotoCapture readPhotoCapture(const std::filesystem::path& photo);

// Told as photos are done: how many so far, and of how many.
using MappingProgress = std::function<void(std::size_t done, std::size_t total)>;

// Reads the capture times of all photos, several at once (workers threads, the calling one among
// them; 0 for one per processor, at least two, since the work waits on the disk as much as on the
// processor). The results keep the order of photos. Progress is told on the calling thread only.
// Returns none when active was cleared before every photo was read.
std::optional<std::vector<PhotoCapture>> readPhotoCaptures(
    const std::vector<std::filesystem::path>& photos, const std::atomic<bool>& active,
    const MappingProgress& progress, unsigned workers = 0);

}  // namespace corvane
