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

bool isInLogSpan(LogStore& store, DateTime time) {
    if (store.empty()) {
        return false;
    }
    store.first();
    const DateTime earliest = store.current().gpsDateTime;
    store.last();
    const DateTime latest = store.current().gpsDateTime;
    return earliest <= time && time <= latest;
}

bool gotoFixAtTime(LogStore& store, DateTime time) {
    const std::optional<std::size_t> row = rowAtTime(store, time);
    if (row) {
        store.moveTo(*row);
    }
    return row.has_value();
}

void findPictureInLog(LogStore& store, DateTime time) {
    const DisplaySuspension suspension(store);
    gotoFixAtTime(store, time);
}

FixChoice chooseFixForPhoto(LogStore& store, DateTime captureTime) {
    if (captureTime.isNull()) {
        return {FixChoiceKind::NoCaptureTime};
    }
    if (store.empty()) {
        return {FixChoiceKind::OutsideWindow};
    }
    if (gotoFixAtTime(store, captureTime)) {
        return {FixChoiceKind::ExactTime};
    }
    const std::size_t row =
        std::min(firstRowAtOrAfter(store, captureTime), store.recordCount() - 1);
    store.moveTo(row);
    const TrackPoint& fix = store.current();
    if (!fix.fileName.empty()) {
        return {FixChoiceKind::FixHoldsPhoto};
    }
    const std::int64_t gap = fix.gpsDateTime.seconds() - captureTime.seconds();
    if ((gap < 0 ? -gap : gap) >= kPhotoWindowSeconds) {
        return {FixChoiceKind::OutsideWindow};
    }
    return {FixChoiceKind::FollowingFix};
}

}  // namespace corvane
