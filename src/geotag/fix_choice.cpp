/*
 * Finds fixes in the log's view by time and chooses the fix a photo takes, moving the store's
 * current row to it. The binary searches rely on the view being ordered by gpsDateTime.
 * chooseFixRow checks its cases in a fixed order: no capture time, an empty log, an exact time
 * match, a following fix that holds a photo, and then the time window. For example, a capture at
 * 12:00:00 with the next fix at 12:00:20 gives FollowingFix for a 30-second window, but
 * OutsideWindow for a 20-second one, since the gap must be strictly smaller.
 */
#include "geotag/fix_choice.h"

#include <algorithm>

#include "tracklog/display_suspension.h"

namespace corvane {

namespace {

// The first row of the view whose fix is not earlier than time; the row count when there is none.
std::size_t firstRowAtOrAfter(const LogStore& store, DateTime time) {
    const auto view = store.view();
    const auto fixes = store.allFixes();
    const auto found = std::lower_bound(
        view.begin(), view.end(), time,
        [&fixes](std::uint32_t fix, DateTime wanted) { return fixes[fix].gpsDateTime < wanted; });
    return static_cast<std::size_t>(found - view.begin());
}

// Time-ordered rows sharing a time sit together, so the lower bound is the first of them.
std::optional<std::size_t> rowAtTime(const LogStore& store, DateTime time) {
    if (time.isNull()) {
        return std::nullopt;  // fixes without a time are never "logged at" a capture time
    }
    const std::size_t row = firstRowAtOrAfter(store, time);
    if (row < store.recordCount() && store.viewFix(row).gpsDateTime == time) {
        return row;
    }
    return std::nullopt;
}

}  // namespace

bool liesInLogSpan(const LogStore& store, DateTime time) {
    if (store.empty()) {
        return false;
    }
    // Both ends are inclusive, so a time equal to the first or last fix lies in the span.
    return store.viewFix(0).gpsDateTime <= time &&
           time <= store.viewFix(store.recordCount() - 1).gpsDateTime;
}

bool gotoFixAtTime(LogStore& store, DateTime time) {
    const std::optional<std::size_t> row = rowAtTime(store, time);
    if (row) {
        store.moveTo(*row);
    }
    return row.has_value();
}

void findPictureInLog(LogStore& store, DateTime time) {
    // The suspension is held only while the store moves to the found row.
    const DisplaySuspension suspension(store);
    gotoFixAtTime(store, time);
}

FixChoice chooseFixRow(const LogStore& store, DateTime captureTime, std::int64_t windowSeconds,
                       const RowHoldsPhoto& rowHoldsPhoto) {
    if (captureTime.isNull()) {
        return {FixChoiceKind::NoCaptureTime, std::nullopt};
    }
    if (store.empty()) {
        return {FixChoiceKind::OutsideWindow, std::nullopt};
    }
    if (const std::optional<std::size_t> exact = rowAtTime(store, captureTime)) {
        return {FixChoiceKind::ExactTime, exact};
    }
    // When every fix is earlier than the capture, the last row is taken and the gap comes out
    // negative.
    const std::size_t row =
        std::min(firstRowAtOrAfter(store, captureTime), store.recordCount() - 1);
    if (rowHoldsPhoto(row)) {
        return {FixChoiceKind::FixHoldsPhoto, row};
    }
    const std::int64_t gap = store.viewFix(row).gpsDateTime.seconds() - captureTime.seconds();
    // The gap is compared by magnitude, so a fix lying before the capture is judged the same way
    // as one after it.
    if ((gap < 0 ? -gap : gap) >= windowSeconds) {
        return {FixChoiceKind::OutsideWindow, row};
    }
    return {FixChoiceKind::FollowingFix, row};
}

FixChoice chooseFixForPhoto(LogStore& store, DateTime captureTime, std::int64_t windowSeconds) {
    const FixChoice choice =
        chooseFixRow(store, captureTime, windowSeconds,
                     [&store](std::size_t row) { return !store.viewFix(row).fileName.empty(); });
    // OutsideWindow still carries a row, so the store moves to the nearest fix even when the photo
    // is not placed there.
    if (choice.row) {
        store.moveTo(*choice.row);
    }
    return choice;
}

}  // namespace corvane
