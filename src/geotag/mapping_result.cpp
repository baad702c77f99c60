/*
 * Turns the outcome of mapping one photo into the short text shown for it, and gives how far the
 * photo's match time lay from its fix.
 */
#include "geotag/mapping_result.h"

namespace corvane {

// Every enumerator has its text; "unknown" is reached only for a value outside the enumeration.
std::string_view photoOutcomeText(PhotoOutcome outcome) {
    switch (outcome) {
        case PhotoOutcome::Mapped:
            return "mapped";
        case PhotoOutcome::NoExif:
            return "no EXIF";
        case PhotoOutcome::NoCaptureTime:
            return "no capture time";
        case PhotoOutcome::OutsideWindow:
            // This text is fixed. The overload that takes a result gives the window that was
            // actually used.
            return "outside 60 minutes";
        case PhotoOutcome::FixHoldsPhoto:
            return "fix already holds a photo";
        case PhotoOutcome::AlreadyRecorded:
            return "already recorded";
        case PhotoOutcome::Refused:
            return "refused";
        case PhotoOutcome::ReadFailed:
            return "read failed";
        case PhotoOutcome::WriteFailed:
            return "write failed";
        case PhotoOutcome::NotRegularFile:
            return "not a regular file";
        case PhotoOutcome::NotChosen:
            return "left out";
    }
    return "unknown";
}

std::string photoOutcomeText(const PhotoMappingResult& result) {
    // For a windowSeconds of 5400 the text reads "outside 90 minutes"; the integer division drops
    // any leftover seconds.
    if (result.outcome == PhotoOutcome::OutsideWindow) {
        // Windows are set in whole minutes.
        return "outside " + std::to_string(result.windowSeconds / 60) + " minutes";
    }
    return std::string(photoOutcomeText(result.outcome));
}

// Empty when the result has no fix row; otherwise the seconds from matchTime to fixTime, as
// secondsUntil counts them.
std::optional<std::int64_t> PhotoMappingResult::gapSeconds() const {
    if (!row) {
        return std::nullopt;
    }
    return matchTime.secondsUntil(fixTime);
}

}  // namespace corvane
