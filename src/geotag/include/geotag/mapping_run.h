#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracklog/date_time.h"
#include "tracklog/log_store.h"

namespace corvane {

// What became of one photo in a mapping run.
enum class PhotoOutcome {
    Mapped,           // recorded at a fix, GPS tags written
    NoExif,           // not a JPEG with an EXIF block: skipped
    NoCaptureTime,    // no DateTimeOriginal that names a real moment: skipped
    OutsideWindow,    // the following fix lies 60 minutes or more away: not recorded
    FixHoldsPhoto,    // the following fix already holds a photo: not recorded
    AlreadyRecorded,  // its file name is recorded in the view and its time is in the log's span
    Refused,          // its path does not fit a log record, or its EXIF block cannot take the
                      // GPS tags unharmed (the photo stays byte for byte): not recorded
    ReadFailed,       // the photo could not be read, or is a damaged JPEG: not recorded
    WriteFailed,      // its GPS tags could not be written: not recorded
    NotRegularFile,   // a folder, FIFO or device, never opened: skipped
};

// Lower-case words for reports: "mapped", "no EXIF", "outside 60 minutes"...
std::string_view photoOutcomeText(PhotoOutcome outcome);

struct PhotoMappingResult {
    std::filesystem::path photo;
    PhotoOutcome outcome = PhotoOutcome::NoExif;
    // The capture time read from the photo; null when there is none.
    DateTime captureTime;
    // The view row of the fix the outcome is about (mapped to, already holding the photo or a
    // photo, too far away) and that fix's time.
    std::optional<std::size_t> row;
    DateTime fixTime;
    // Why, in the system's or the EXIF library's words, when the outcome has a reason to give,
    // followed by the EXIF library's own messages about the photo ("exiv2 warning: ...").
    std::string message;
};

struct PhotoMappingRun {
    std::vector<PhotoMappingResult> results;  // one per photo handled, in the order given
    bool cancelled = false;                   // the flag stopped the run before the last photo
};

// Told after each photo: photos handled so far, and of how many.
using MappingProgress = std::function<void(std::size_t done, std::size_t total)>;
// Told each photo's result as soon as it is decided, before the next photo is begun.
using PhotoResultListener = std::function<void(const PhotoMappingResult& result)>;

// Maps each photo to the fix its capture time chooses, recording it and writing the fix's position
// into it; a photo whose file name the view already records, taken within the log's span, is left
// as it is. A photo whose tags could not be written is not recorded. The run goes on while active
// holds true: it is read before each photo, so clearing it cancels the run after the photo in
// hand. One bad photo never ends the run: its outcome says what went wrong. The view's display is
// suspended for the run. The caller clears earlier mappings first when the run is to replace them.
PhotoMappingRun mapPhotos(LogStore& store, const std::vector<std::filesystem::path>& photos,
                          const std::atomic<bool>& active, const MappingProgress& progress,
                          const PhotoResultListener& onResult = {});

// The same steps for one photo, with the display left to follow the cursor.
PhotoMappingResult mapSinglePhoto(LogStore& store, const std::filesystem::path& photo);

}  // namespace corvane
