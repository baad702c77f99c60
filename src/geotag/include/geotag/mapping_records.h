#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "geotag/fix_choice.h"
#include "geotag/geotag_options.h"
#include "geotag/mapping_result.h"
#include "tracklog/date_time.h"
#include "tracklog/log_store.h"

namespace corvane {

// A photo path the log's PATH or FILENAME field cannot hold without cutting it, which would
// record the wrong file.
class PhotoPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a fix records a photo: PATH is the folder (the root keeps its separator), FILENAME the name.
struct PhotoRecord {
    std::string folder;
    std::string fileName;
};

// Splits a photo path into its record. Throws PhotoPathError when a part is longer than its field.
PhotoRecord photoRecordOf(const std::filesystem::path& photo);

// Records the photo at the cursor's fix, replacing any photo there. Throws PhotoPathError.
void recordPhoto(LogStore& store, const std::filesystem::path& photo);

// Records the mapped photos of a plan at their fixes without writing a tag, for a dry run that
// still shows the mappings the run would make.
void recordPlannedPhotos(LogStore& store, const std::vector<PhotoMappingResult>& plan);

// Whether a fix of the view holds the photo's file name, letter case ignored, whatever its folder;
// the cursor moves to the first such fix.
bool isFileRecordedInView(LogStore& store, const std::filesystem::path& photo);

// Writes the position of the fix its capture time chooses into the photo, then records the photo
// at that fix. Nothing is recorded or written when no fix is chosen. When writing fails, nothing
// is recorded either: the write's error propagates with the cursor on the fix.
FixChoice addPicturePath(LogStore& store, const std::filesystem::path& photo, DateTime captureTime);

// Writes the position of the cursor's fix into the photo, or into its sidecar when the options send
// its tags there, then records the photo at that fix whatever the times, replacing any photo there.
// Returns whether the tags were written (false for a JPEG without an EXIF block, which stays
// untouched and is recorded all the same). When writing fails, nothing is recorded: the error
// propagates and the fix keeps the photo it held.
bool addPicturePathManually(LogStore& store, const std::filesystem::path& photo,
                            const GeotagOptions& options = {});

// Clears PATH and FILENAME of the cursor's fix; a fix without a record is not edited. Photos keep
// the tags written into them.
void deleteSingleMapping(LogStore& store);

// Clears the records of every fix of the view (fixes the filter hides keep theirs) and returns the
// cursor to the fix it stood on.
void deleteAllMapping(LogStore& store);

}  // namespace corvane
