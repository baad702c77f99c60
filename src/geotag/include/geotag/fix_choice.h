#pragma once

#include <cstdint>

#include "tracklog/date_time.h"
#include "tracklog/log_store.h"

namespace corvane {

// A photo joins a following fix only when it was taken less than this long before it (or after it,
// for the last fix).
inline constexpr std::int64_t kPhotoWindowSeconds = 3600;

// Whether time lies within the first and the last fix of the view, both included. Leaves the
// cursor on the last fix, as callers that go on to search expect of it.
bool isInLogSpan(LogStore& store, DateTime time);

// Moves the cursor to the first fix of the view logged at time, to the second. Returns false and
// leaves the cursor where it was when no fix has that time.
bool gotoFixAtTime(LogStore& store, DateTime time);

// The same with the view's display suspended for the search, for the grid that follows a photo.
void findPictureInLog(LogStore& store, DateTime time);

enum class FixChoiceKind {
    ExactTime,      // a fix logged at the capture time, whether or not it holds a photo
    FollowingFix,   // the first fix after the capture time (or the last fix), free and near
    FixHoldsPhoto,  // that following fix already holds a photo
    OutsideWindow,  // that following fix lies 60 minutes or more away
    NoCaptureTime,  // the null capture time names no moment
};

struct FixChoice {
    FixChoiceKind kind = FixChoiceKind::NoCaptureTime;
    bool chosen() const {
        return kind == FixChoiceKind::ExactTime || kind == FixChoiceKind::FollowingFix;
    }
};

// Chooses the fix of the view at which a photo taken at captureTime belongs: the fix logged at
// that second, else the first fix at or after it (the last fix when all are earlier) if it holds no
// photo and lies less than 60 minutes away. Binary searches, never scans. The cursor stands on the
// fix examined (on the chosen one when there is one); an empty view chooses nothing.
FixChoice chooseFixForPhoto(LogStore& store, DateTime captureTime);

}  // namespace corvane
