/*
 * Decides, photo by photo and without writing anything, what a mapping run would do with each
 * photo. MappingPlanner reads the store's view and, with RecordBasis::ViewRecords, the photo names
 * its fixes already record. It also keeps the photos committed so far in the plan, so later photos
 * see earlier ones as occupying their rows and owning their sidecars. planMapping calls decide for
 * each capture in order and commits only the mapped ones, so the order of captures changes the
 * outcome. withChosenPhotos and appendLibraryMessages then shape the plan for the user.
 */
#include "geotag/mapping_plan.h"

#include <algorithm>

#include "geotag/mapping_records.h"
#include "geotag/photo_formats.h"
#include "tracklog/text_encoding.h"

namespace corvane {

namespace {

constexpr std::size_t kLibraryMessagesShown = 5;

// FixChoiceKind::NoCaptureTime and any value outside the listed kinds both end at NoCaptureTime.
PhotoOutcome outcomeOfChoice(FixChoiceKind kind) {
    switch (kind) {
        case FixChoiceKind::ExactTime:
        case FixChoiceKind::FollowingFix:
            return PhotoOutcome::Mapped;
        case FixChoiceKind::FixHoldsPhoto:
            return PhotoOutcome::FixHoldsPhoto;
        case FixChoiceKind::OutsideWindow:
            return PhotoOutcome::OutsideWindow;
        case FixChoiceKind::NoCaptureTime:
            break;
    }
    return PhotoOutcome::NoCaptureTime;
}

// The folded file name is the key of rowsByName_ and the value of nameByRow_, so lookups ignore
// case the same way.
std::string foldedName(const std::filesystem::path& photo) {
    return foldCase(photo.filename().string());
}

}  // namespace

MappingPlanner::MappingPlanner(const LogStore& store, const GeotagOptions& options,
                               RecordBasis basis)
    : store_(store), options_(options) {
    // Without view records, viewNames_ stays empty, and only photos committed in this plan count
    // as held or recorded.
    if (basis == RecordBasis::ViewRecords) {
        viewNames_.emplace(store.allFixes());
    }
}

bool MappingPlanner::rowHoldsPhoto(std::size_t row) const {
    // A row committed in this plan counts as held even if the view records no photo there.
    return nameByRow_.contains(row) || (viewNames_ && !store_.viewFix(row).fileName.empty());
}

// Binary search: the view must list fix indices in ascending order. A fix the filter hides gives
// no row.
std::optional<std::size_t> MappingPlanner::viewRowOf(std::uint32_t fix) const {
    const auto view = store_.view();
    const auto found = std::lower_bound(view.begin(), view.end(), fix);
    if (found == view.end() || *found != fix) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - view.begin());
}

std::optional<std::size_t> MappingPlanner::firstRowNamed(const std::filesystem::path& photo) const {
    const std::string name = photo.filename().string();
    if (name.empty()) {
        return std::nullopt;  // an empty name would "find" every fix without a photo
    }
    std::optional<std::size_t> first;
    if (const auto committed = rowsByName_.find(foldCase(name)); committed != rowsByName_.end()) {
        // Starts from the first of the rows committed under this name.
        first = *committed->second.begin();
    }
    if (viewNames_) {
        for (const std::uint32_t fix : viewNames_->fixesNamed(name)) {
            const std::optional<std::size_t> row = viewRowOf(fix);
            // A committed photo has taken the place of the one the view records there.
            if (row && !nameByRow_.contains(*row)) {
                // A row committed with another photo no longer holds the name the view recorded
                // there, so it is skipped.
                return first ? std::min(*first, *row) : *row;
            }
        }
    }
    return first;
}

PhotoPosition MappingPlanner::positionFor(const FixChoice& choice, DateTime matchTime) const {
    const std::size_t row = *choice.row;
    const TrackPoint& fix = store_.viewFix(row);
    // Interpolation needs the option, a following fix that lies strictly after the match time, and
    // an earlier view row to start from. An exact-time match always takes the fix itself.
    if (!options_.interpolate || choice.kind != FixChoiceKind::FollowingFix || row == 0 ||
        fix.gpsDateTime <= matchTime) {
        return positionOfFix(fix);
    }
    const TrackPoint& before = store_.viewFix(row - 1);
    // With a 3600 s window, a previous fix at 12:00:00 and a match at 12:10:00 gives 600 s and an
    // interpolated position. A previous fix at 10:00:00 and a match at 11:30:00 gives 5400 s, so
    // the fix's own position is used.
    if (before.gpsDateTime.secondsUntil(matchTime) >= options_.maxGapSeconds) {
        return positionOfFix(fix);
    }
    return positionBetween(before, fix, matchTime);
}

PhotoMappingResult MappingPlanner::decide(const PhotoCapture& capture) const {
    PhotoMappingResult result;
    result.photo = capture.photo;
    result.windowSeconds = options_.maxGapSeconds;
    result.captureTime = capture.captureTime;
    // A photo that failed to read keeps its failure and reason; no match time or row is set.
    if (capture.failure) {
        result.outcome = *capture.failure;
        result.message = capture.reason;
        return result;
    }
    result.matchTime = capture.captureTime.plusSeconds(options_.cameraOffsetSeconds);
    const auto aboutRow = [&](PhotoOutcome outcome, std::size_t row) {
        result.outcome = outcome;
        result.row = row;
        result.fixTime = store_.viewFix(row).gpsDateTime;
    };
    // A recorded name counts only for a photo taken within the log's span; a photo outside it is
    // matched as if new.
    if (liesInLogSpan(store_, result.matchTime)) {
        if (const std::optional<std::size_t> recorded = firstRowNamed(capture.photo)) {
            aboutRow(PhotoOutcome::AlreadyRecorded, *recorded);
            return result;
        }
    }
    try {
        // Called only to check that the path fits the PATH and FILENAME fields; the record itself
        // is dropped.
        photoRecordOf(capture.photo);
    } catch (const PhotoPathError& error) {
        result.outcome = PhotoOutcome::Refused;
        result.message = error.what();
        return result;
    }
    // The predicate lets chooseFixRow see rows taken by earlier photos of the plan as well as the
    // view's records.
    const FixChoice choice = chooseFixRow(store_, result.matchTime, options_.maxGapSeconds,
                                          [this](std::size_t row) { return rowHoldsPhoto(row); });
    if (!choice.row) {
        result.outcome = outcomeOfChoice(choice.kind);
        return result;
    }
    aboutRow(outcomeOfChoice(choice.kind), *choice.row);
    if (result.outcome != PhotoOutcome::Mapped) {
        return result;
    }
    if (tagsGoToSidecar(capture.photo, options_)) {
        result.sidecar = sidecarPathOf(capture.photo, options_.sidecarName);
        // Two photos in one run whose names differ only in extension both name IMG_1.xmp under
        // SidecarName::BaseName. The later one is refused so that it cannot overwrite the first
        // one's position.
        if (const auto owner = sidecarOwners_.find(result.sidecar); owner != sidecarOwners_.end()) {
            result.outcome = PhotoOutcome::Refused;
            result.message = "its sidecar \"" + result.sidecar.string() + "\" is that of \"" +
                             owner->second.string() + "\" as well, which this run tags";
            result.sidecar.clear();
            return result;
        }
    }
    result.position = positionFor(choice, result.matchTime);
    return result;
}

// Only mapped results reach here, so row is set. If the row already carried a committed name, that
// name's entry for the row is dropped first, keeping rowsByName_ and nameByRow_ consistent with
// each other.
void MappingPlanner::commit(const PhotoMappingResult& mapped) {
    const std::size_t row = *mapped.row;
    const std::string name = foldedName(mapped.photo);
    if (const auto replaced = nameByRow_.find(row); replaced != nameByRow_.end()) {
        auto& rows = rowsByName_[replaced->second];
        rows.erase(row);
        if (rows.empty()) {
            rowsByName_.erase(replaced->second);
        }
    }
    nameByRow_[row] = name;
    rowsByName_[name].insert(row);
    if (!mapped.sidecar.empty()) {
        // emplace keeps the first owner of a sidecar.
        sidecarOwners_.emplace(mapped.sidecar, mapped.photo);
    }
}

std::vector<PhotoMappingResult> planMapping(const LogStore& store,
                                            const std::vector<PhotoCapture>& captures,
                                            const GeotagOptions& options, RecordBasis basis) {
    MappingPlanner planner(store, options, basis);
    std::vector<PhotoMappingResult> plan;
    plan.reserve(captures.size());
    for (const PhotoCapture& capture : captures) {
        PhotoMappingResult result = planner.decide(capture);
        if (result.outcome == PhotoOutcome::Mapped) {
            planner.commit(result);
        }
        appendLibraryMessages(result.message, capture.libraryMessages);
        plan.push_back(std::move(result));
    }
    return plan;
}

std::vector<PhotoMappingResult> withChosenPhotos(std::vector<PhotoMappingResult> plan,
                                                 const std::vector<bool>& checked) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // A mapped photo without a true entry in checked, including any past the end of checked,
        // becomes NotChosen. Other outcomes pass unchanged.
        if (plan[i].outcome == PhotoOutcome::Mapped && !(i < checked.size() && checked[i])) {
            plan[i].outcome = PhotoOutcome::NotChosen;
        }
    }
    return plan;
}

void appendLibraryMessages(std::string& message, const std::vector<std::string>& library) {
    // With eight messages, five are joined with "; " and "; 3 more exiv2 messages" is added.
    const std::size_t shown = std::min(library.size(), kLibraryMessagesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        message += (message.empty() ? "" : "; ") + library[i];
    }
    if (library.size() > shown) {
        message += "; " + std::to_string(library.size() - shown) + " more exiv2 messages";
    }
}

}  // namespace corvane
