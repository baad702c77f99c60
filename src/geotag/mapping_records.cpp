/*
 * Records in a log store which photo belongs to which fix, by writing the photo's folder and file
 * name into a fix's Path and FileName fields, and clears those fields again. photoRecordOf splits
 * a path and rejects parts too long for their field. Callers that write tags (addPicturePath and
 * addPicturePathManually) build the record before they touch the photo. recordPlannedPhotos moves
 * the cursor to each planned row before it records, and the bulk functions hold a
 * DisplaySuspension while they loop. deleteAllMapping walks every fix and then returns the cursor
 * to where it was.
 */
#include "geotag/mapping_records.h"

#include "geotag/gps_tag_writer.h"
#include "geotag/photo_formats.h"
#include "geotag/xmp_sidecar.h"
#include "tracklog/display_suspension.h"
#include "tracklog/text_encoding.h"

namespace corvane {

namespace {

// Throws PhotoPathError when part, as utf8Length counts it, is wider than field holds. The message
// says "folder" for Field::Path and "file name" otherwise.
void requireFits(const std::string& part, Field field, const std::filesystem::path& photo) {
    if (utf8Length(part) > textFieldWidth(field)) {
        throw PhotoPathError("The photo \"" + photo.string() + "\" cannot be recorded: its " +
                             (field == Field::Path ? "folder" : "file name") +
                             " is longer than the " + std::to_string(textFieldWidth(field)) +
                             " characters a log record holds");
    }
}

// Both fields are written together; a default PhotoRecord, whose strings are empty, clears a
// mapping.
void setRecord(LogStore& store, const PhotoRecord& record) {
    store.setField(Field::Path, FieldValue(record.folder));
    store.setField(Field::FileName, FieldValue(record.fileName));
}

}  // namespace

// parent_path and filename come from the path as given, with no resolving: for "/a/b.jpg" the
// folder is "/a" and the name "b.jpg". Both checks run before the record is returned, so an
// oversize part never reaches the store.
PhotoRecord photoRecordOf(const std::filesystem::path& photo) {
    PhotoRecord record{photo.parent_path().string(), photo.filename().string()};
    requireFits(record.folder, Field::Path, photo);
    requireFits(record.fileName, Field::FileName, photo);
    return record;
}

void recordPhoto(LogStore& store, const std::filesystem::path& photo) {
    setRecord(store, photoRecordOf(photo));
}

// Only Mapped entries are recorded, each after the cursor moves to its planned row, which a Mapped
// entry must carry. The cursor is left on the last row recorded.
void recordPlannedPhotos(LogStore& store, const std::vector<PhotoMappingResult>& plan) {
    const DisplaySuspension suspension(store);
    for (const PhotoMappingResult& planned : plan) {
        if (planned.outcome == PhotoOutcome::Mapped) {
            store.moveTo(*planned.row);
            recordPhoto(store, planned.photo);
        }
    }
}

bool isFileRecordedInView(LogStore& store, const std::filesystem::path& photo) {
    // Only the file name is matched, so the same name in another folder counts as recorded.
    const std::string name = photo.filename().string();
    // An empty name would "find" the first fix without any photo.
    return !name.empty() && store.locate(Field::FileName, name);
}

FixChoice addPicturePath(LogStore& store, const std::filesystem::path& photo,
                         DateTime captureTime) {
    // Built before a fix is chosen or tags are written, so a path too long for the log throws
    // while the photo is still untouched.
    const PhotoRecord record = photoRecordOf(photo);
    const FixChoice choice = chooseFixForPhoto(store, captureTime);
    // When no fix is chosen, nothing is written and the choice is returned as it is.
    if (choice.chosen()) {
        // Written first, so that a photo whose tags could not be written is never recorded.
        writeGpsInfoToPicture(photo, store.current());
        setRecord(store, record);
    }
    return choice;
}

bool addPicturePathManually(LogStore& store, const std::filesystem::path& photo,
                            const GeotagOptions& options) {
    const PhotoRecord record = photoRecordOf(photo);
    // Written first, so that a photo whose tags could not be written is never recorded.
    bool written = true;
    // Sidecar photos get an XMP file beside them with the current fix's position. Others have
    // their tags written into the file, and the result of that write is what gets returned.
    if (tagsGoToSidecar(photo, options)) {
        writeGpsSidecar(sidecarPathOf(photo, options.sidecarName),
                        gpsPositionOfFix(store.current()));
    } else {
        written = writeGpsInfoToPicture(photo, store.current());
    }
    // The record is written whether writeGpsInfoToPicture returned true or false; the caller
    // learns which from the return value.
    setRecord(store, record);
    return written;
}

// Clears the current fix's mapping. An empty store, or a fix with neither path nor file name, is
// left alone, so no display suspension is taken.
void deleteSingleMapping(LogStore& store) {
    if (store.empty()) {
        return;
    }
    const TrackPoint& fix = store.current();
    if (fix.path.empty() && fix.fileName.empty()) {
        return;
    }
    const DisplaySuspension suspension(store);
    setRecord(store, {});
}

void deleteAllMapping(LogStore& store) {
    // A closed store or an empty one has nothing to clear.
    if (!store.isOpen() || store.empty()) {
        return;
    }
    // The bookmark lets the cursor return, after the walk from first to end, to the fix it was on.
    const LogStore::Bookmark mark = store.bookmark();
    const DisplaySuspension suspension(store);
    for (store.first(); !store.endReached(); store.next()) {
        const TrackPoint& fix = store.current();
        if (!fix.path.empty() || !fix.fileName.empty()) {
            setRecord(store, {});
        }
    }
    store.gotoBookmark(mark);
}

}  // namespace corvane
