#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "geotag/geotag_options.h"
#include "geotag/mapping_result.h"
#include "geotag/photo_capture.h"
#include "tracklog/log_store.h"

namespace corvane {

struct PhotoMappingRun {
    std::vector<PhotoMappingResult> results;  // one per photo handled, in the order given
    bool cancelled = false;                   // the flag stopped the run before the last photo
};

// Told each photo's result as soon as it is decided, before the next photo is begun.
using PhotoResultListener = std::function<void(const PhotoMappingResult& result)>;

// Maps each photo to the fix its capture time (plus the camera's offset) chooses, recording it
// there and writing the position into it, or into its sidecar; a photo whose file name the view
// already records, taken within the log's span, is left as it is. The capture times are read
// first, several photos at once; then photo after photo is matched against the records so far and
// written. A photo whose tags could not be written is not recorded. The run goes on while active
// holds true: it is read before each photo, so clearing it cancels the run after the photo in
// hand. One bad photo never ends the run: its outcome says what went wrong. The view's display is
// suspended for the run. The caller clears earlier mappings first when the run is to replace them.
PhotoMappingRun mapPhotos(LogStore& store, const std::vector<std::filesystem::path>& photos,
                          const std::atomic<bool>& active, const MappingProgress& progress,
                          const PhotoResultListener& onResult = {},
                          const GeotagOptions& options = {});

// The same steps for one photo, with the display left to follow the cursor.
PhotoMappingResult mapSinglePhoto(LogStore& store, const std::filesystem::path& photo,
                                  const GeotagOptions& options = {});

// Writes the photos of a plan (see planMapping) that it maps, in its order, each into the photo or
// its sidecar as planned, and records each at its planned fix once written; the other results pass
// as they are. A plan made against a view that has changed since is refused photo by photo. The
// run goes on while active holds, and suspends the view's display as mapPhotos does.
PhotoMappingRun writePlannedPhotos(LogStore& store, const std::vector<PhotoMappingResult>& plan,
                                   const std::atomic<bool>& active, const MappingProgress& progress,
                                   const PhotoResultListener& onResult = {});

}  // namespace corvane
