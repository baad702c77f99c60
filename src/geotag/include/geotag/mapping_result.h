#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "geotag/fix_choice.h"
#include "geotag/photo_position.h"
#include "tracklog/date_time.h"

namespace corvane {

// What became of one photo in a mapping run, or, in a plan, what would.
enum class PhotoOutcome {
    Mapped,           // recorded at a fix, GPS tags written
    NoExif,           // not a JPEG with an EXIF block, nor a file whose EXIF exiv2 reads: skipped
    NoCaptureTime,    // no DateTimeOriginal that names a real moment: skipped
    OutsideWindow,    // the following fix lies as far as the window or further away: not recorded
    FixHoldsPhoto,    // the following fix already holds a photo: not recorded
    AlreadyRecorded,  // its file name is recorded in the view and its time is in the log's span
    Refused,          // its path does not fit a log record, or its EXIF block or sidecar cannot
                      // take the GPS tags unharmed (the file stays byte for byte): not recorded
    ReadFailed,       // the photo could not be read, is a damaged JPEG or a format exiv2 cannot
                      // read: not recorded
    WriteFailed,      // its GPS tags could not be written: not recorded
    NotRegularFile,   // a folder, FIFO or device, never opened: skipped
    NotChosen,        // mapped in the preview, but the user left it out: not written or recorded
};

// Lower-case words for reports: "mapped", "no EXIF", "outside 60 minutes"...
std::string_view photoOutcomeText(PhotoOutcome outcome);

struct PhotoMappingResult {
    std::filesystem::path photo;
    PhotoOutcome outcome = PhotoOutcome::NoExif;
    // The capture time read from the photo; null when there is none.
    DateTime captureTime;
    // The capture time with the camera's clock offset added: the time matched against the log.
    DateTime matchTime;
    // The view row of the fix the outcome is about (mapped to, already holding the photo or a
    // photo, too far away) and that fix's time.
    std::optional<std::size_t> row;
    DateTime fixTime;
    // The window the photo was matched within.
    std::int64_t windowSeconds = kPhotoWindowSeconds;
    // For a mapped photo: the position its tags hold, and the sidecar they went to when they did
    // not go into the photo itself.
    std::optional<PhotoPosition> position;
    std::filesystem::path sidecar;
    // Why, in the system's or the EXIF library's words, when the outcome has a reason to give,
    // followed by the EXIF library's own messages about the photo ("exiv2 warning: ...").
    std::string message;

    // The fix's time less the matched time, in seconds; none without a fix.
    std::optional<std::int64_t> gapSeconds() const;
};

// The outcome's words with the photo's own window: "outside 30 minutes".
std::string photoOutcomeText(const PhotoMappingResult& result);

}  // namespace corvane
