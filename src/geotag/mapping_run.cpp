#include "geotag/mapping_run.h"

#include <algorithm>

#include "exiv2_messages.h"
#include "geotag/capture_time.h"
#include "geotag/fix_choice.h"
#include "geotag/gps_tag_writer.h"
#include "geotag/mapping_records.h"
#include "geotag/photo_exif.h"
#include "tracklog/display_suspension.h"

namespace corvane {

namespace {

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

PhotoMappingResult finished(PhotoMappingResult result, PhotoOutcome outcome,
                            std::string message = {}) {
    result.outcome = outcome;
    result.message = std::move(message);
    return result;
}

// Names the fix the cursor stands on as the one the outcome is about.
PhotoMappingResult atCursor(const LogStore& store, PhotoMappingResult result) {
    if (store.hasCurrent()) {
        result.row = store.cursorRow();
        result.fixTime = store.current().gpsDateTime;
    }
    return result;
}

std::string unreadableTimeMessage(const std::string& text) {
    if (text.empty()) {
        return "it has no DateTimeOriginal tag";
    }
    return "its DateTimeOriginal '" + text + "' is not in the form YYYY:MM:DD HH:MM:SS";
}

// The words that close the message of a photo whose tags were not written.
constexpr const char* kNotRecorded = "; the photo was not recorded";

PhotoMappingResult decideOnePhoto(LogStore& store, const std::filesystem::path& photo) {
    PhotoMappingResult result;
    result.photo = photo;
    PhotoExif exif;
    try {
        exif = readPhotoExif(photo);
    } catch (const PhotoNotRegularError&) {
        return finished(std::move(result), PhotoOutcome::NotRegularFile);
    } catch (const std::exception& error) {
        return finished(std::move(result), PhotoOutcome::ReadFailed, error.what());
    }
    if (!exif.hasExif) {
        return finished(std::move(result), PhotoOutcome::NoExif);
    }
    try {
        result.captureTime = convertExifDateTime(exif.dateTimeOriginal);
    } catch (const InvalidCaptureTimeError& error) {
        // An unset camera clock spoils this photo only, not the run.
        return finished(std::move(result), PhotoOutcome::NoCaptureTime, error.what());
    }
    if (result.captureTime.isNull()) {
        return finished(std::move(result), PhotoOutcome::NoCaptureTime,
                        unreadableTimeMessage(exif.dateTimeOriginal));
    }
    if (isInLogSpan(store, result.captureTime) && isFileRecordedInView(store, photo)) {
        return finished(atCursor(store, std::move(result)), PhotoOutcome::AlreadyRecorded);
    }
    FixChoice choice;
    try {
        choice = addPicturePath(store, photo, result.captureTime);
    } catch (const PhotoPathError& error) {
        return finished(std::move(result), PhotoOutcome::Refused, error.what());
    } catch (const PhotoRefusedError& error) {
        return finished(atCursor(store, std::move(result)), PhotoOutcome::Refused,
                        error.what() + std::string(kNotRecorded));
    } catch (const PhotoReadError& error) {
        return finished(atCursor(store, std::move(result)), PhotoOutcome::ReadFailed,
                        error.what() + std::string(kNotRecorded));
    } catch (const std::exception& error) {
        return finished(atCursor(store, std::move(result)), PhotoOutcome::WriteFailed,
                        error.what() + std::string(kNotRecorded));
    }
    return finished(atCursor(store, std::move(result)), outcomeOfChoice(choice.kind));
}

// A fuzzed block can draw hundreds of complaints; the first few tell what is wrong.
constexpr std::size_t kLibraryMessagesShown = 5;

void appendLibraryMessages(std::string& message, const std::vector<std::string>& library) {
    const std::size_t shown = std::min(library.size(), kLibraryMessagesShown);
    for (std::size_t i = 0; i < shown; ++i) {
        message += (message.empty() ? "" : "; ") + library[i];
    }
    if (library.size() > shown) {
        message += "; " + std::to_string(library.size() - shown) + " more exiv2 messages";
    }
}

PhotoMappingResult mapOnePhoto(LogStore& store, const std::filesystem::path& photo) {
    Exiv2MessageCapture capture(photo.string());
    PhotoMappingResult result = decideOnePhoto(store, photo);
    appendLibraryMessages(result.message, capture.take());
    return result;
}

}  // namespace

std::string_view photoOutcomeText(PhotoOutcome outcome) {
    switch (outcome) {
        case PhotoOutcome::Mapped:
            return "mapped";
        case PhotoOutcome::NoExif:
            return "no EXIF";
        case PhotoOutcome::NoCaptureTime:
            return "no capture time";
        case PhotoOutcome::OutsideWindow:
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
    }
    return "unknown";
}

PhotoMappingRun mapPhotos(LogStore& store, const std::vector<std::filesystem::path>& photos,
                          const std::atomic<bool>& active, const MappingProgress& progress,
                          const PhotoResultListener& onResult) {
    PhotoMappingRun run;
    run.results.reserve(photos.size());
    const DisplaySuspension suspension(store);
    for (const std::filesystem::path& photo : photos) {
        if (!active.load()) {
            run.cancelled = true;
            break;
        }
        run.results.push_back(mapOnePhoto(store, photo));
        if (onResult) {
            onResult(run.results.back());
        }
        if (progress) {
            progress(run.results.size(), photos.size());
        }
    }
    return run;
}

PhotoMappingResult mapSinglePhoto(LogStore& store, const std::filesystem::path& photo) {
    return mapOnePhoto(store, photo);
}

}  // namespace corvane
