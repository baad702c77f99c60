#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "tracklog/date_time.h"
#include "tracklog/log_store.h"

namespace corvane {

// A photo joins a following fix only when it was taken less than this long before it (or after it,
// for the last fix), unless the user sets another window.
inline constexpr std::int64_t kPhotoWindowSeconds = 3600;

// Whether time lies within the first and the last fix of the view, both included.
bool liesInLogSpan(const LogStore& store, DateTime time);

// Moves the cursor to the first fix of the view logged at time, to the second. Returns false and
// leaves the cursor where it was when no fix has that time.
bool gotoFixAtTime(LogStore& store, DateTime time);

// The same with the view's display suspended for the search, for the grid that follows a photo.
void findPictureInLog(LogStore& store, DateTime time);

enum class FixChoiceKind {
    ExactTime,      // a fix logged at the capture time, whether or not it holds a photo
    FollowingFix,   // the first fix after the capture time (or the last fix), free and near
    FixHoldsPhoto,  // that following fix already holds a photo
    OutsideWindow,  // that following fix lies as far as the window or further away
    NoCaptureTime,  // the null capture time names no moment
};

struct FixChoice {
    FixChoiceKind kind = FixChoiceKind::NoCaptureTime;
    // The view row of the fix examined: chosen, holding a photo or too far; none without a capture
    // time or a fix.
    std::optional<std::size_t> row;
    bool chosen() const {
        return kind == FixChoiceKind::ExactTime || kind == FixChoiceKind::FollowingFix;
    }
};

// Whether a view row holds a photo, as the caller sees the records.
using RowHoldsPhoto = std::function<bool(std::size_t row)>;

// Chooses the fix of the view at which a photo taken at captureTime belongs: the fix logged at
// that second, else the first fix at or after it (the last fix when all are earlier) if it holds no
// photo and lies less than windowSeconds away. Binary searches, never scans, and leaves the cursor
// alone; an empty view chooses nothing.
FixChoice chooseFixRow(const LogStore& store, DateTime captureTime, std::int64_t windowSeconds,
                       const RowHoldsPhoto& rowHoldsPhoto);

// The same with the view's own records, the cursor left on the fix examined.
FixChoice chooseFixForPhoto(LogStore& store, DateTime captureTime,
                            std::int64_t windowSeconds = kPhotoWindowSeconds);

}  // namespace corvane
