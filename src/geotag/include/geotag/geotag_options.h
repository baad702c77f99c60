#pragma once

#include <cstdint>

#include "geotag/fix_choice.h"

namespace corvane {

// Where the tags of a photo go when they go beside it: PHOTO.EXT.xmp, or PHOTO.xmp.
enum class SidecarName { WithExtension, BaseName };

// The longest matching window the user may set: a week.
inline constexpr std::int64_t kLargestMaxGapMinutes = 7 * 24 * 60;

// How photos are matched to fixes and where their positions are written.
struct GeotagOptions {
    // Added to every capture time before it is matched (see parseCameraOffset).
    std::int64_t cameraOffsetSeconds = 0;
    // A photo joins a following fix only when it was taken less than this long before it.
    std::int64_t maxGapSeconds = kPhotoWindowSeconds;
    // The position written is interpolated in time between the fix before and the fix after the
    // capture time when both lie within the window; the photo is still recorded at the fix chosen.
    bool interpolate = false;
    // JPEGs get a sidecar as well instead of being rewritten.
    bool jpegSidecars = false;
    SidecarName sidecarName = SidecarName::WithExtension;
};

}  // namespace corvane
