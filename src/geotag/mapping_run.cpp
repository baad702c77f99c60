/*
 * Drives the mapping of photos to log fixes. Captures are read, a MappingPlanner decides each one,
 * and each Mapped photo has its GPS tags written to the photo or its sidecar before it is recorded
 * at its fix. mapPhotos and mapSinglePhoto decide as they go and commit each success to the
 * planner, so later decisions see it. writePlannedPhotos carries out a plan decided earlier and
 * passes entries that are not Mapped through unchanged. Before any write, the fix at the planned
 * row is checked against the fix time used for the match, and the library's messages are appended
 * to each result's message.
 */
#include "geotag/mapping_run.h"

#include "exiv2_messages.h"
#include "geotag/gps_tag_writer.h"
#include "geotag/mapping_plan.h"
#include "geotag/mapping_records.h"
#include "geotag/xmp_sidecar.h"
#include "tracklog/display_suspension.h"

namespace corvane {

namespace {

// The words that close the message of a photo whose tags were not written.
constexpr const char* kNotRecorded = "; the photo was not recorded";

// Turns a result into a failure with outcome. The reason and the note come before any message the
// result already had: for reason "disk full" and message "x" the text is "disk full; the photo was
// not recorded; x".
PhotoMappingResult notWritten(PhotoMappingResult result, PhotoOutcome outcome,
                              const std::string& reason) {
    result.outcome = outcome;
    std::string message = reason + kNotRecorded;
    if (!result.message.empty()) {
        message += "; " + result.message;
    }
    result.message = std::move(message);
    return result;
}

// A non-empty sidecar path sends the tags to XMP; otherwise they go into the photo. A false return
// there is reported as a read error, because the file no longer holds an EXIF block.
// mapped.position must be set.
void writeTags(const PhotoMappingResult& mapped) {
    if (!mapped.sidecar.empty()) {
        writeGpsSidecar(mapped.sidecar, mapped.position->gps);
    } else if (!writeGpsPositionToPicture(mapped.photo, mapped.position->gps)) {
        throw PhotoReadError("Cannot read photo \"" + mapped.photo.string() +
                             "\". It is no longer a JPEG with an EXIF block");
    }
}

// Writes a mapped photo's tags as decided and records it at its fix once they are written.
PhotoMappingResult writeAndRecord(LogStore& store, PhotoMappingResult mapped) {
    const std::size_t row = *mapped.row;
    // A row past the end of the view, or a row whose fix time is not the one matched, means the
    // view changed; nothing is written then.
    if (row >= store.recordCount() || store.viewFix(row).gpsDateTime != mapped.fixTime) {
        return notWritten(std::move(mapped), PhotoOutcome::WriteFailed,
                          "the log's view changed after the photo was matched");
    }
    // The cursor is moved to the row before recordPhoto is called.
    store.moveTo(row);
    try {
        writeTags(mapped);
        // Recording follows writing, so any throw from writeTags leaves the fix unrecorded.
        recordPhoto(store, mapped.photo);
    } catch (const PhotoRefusedError& error) {
        return notWritten(std::move(mapped), PhotoOutcome::Refused, error.what());
    } catch (const PhotoReadError& error) {
        return notWritten(std::move(mapped), PhotoOutcome::ReadFailed, error.what());
    } catch (const std::exception& error) {
        return notWritten(std::move(mapped), PhotoOutcome::WriteFailed, error.what());
    }
    return mapped;
}

// Decides one photo and, when it maps, writes and records it; the cursor ends on the fix the
// outcome is about. The messages the library gave while the photo was read join those it gives
// now, each once.
PhotoMappingResult mapCapture(LogStore& store, MappingPlanner& planner,
                              const PhotoCapture& capture) {
    // Seeded with the messages kept from reading, so one capture collects both those and what the
    // library says during the decision and the write.
    Exiv2MessageCapture messages(capture.photo.string());
    for (const std::string& message : capture.libraryMessages) {
        messages.add(message);
    }
    PhotoMappingResult result = planner.decide(capture);
    if (result.outcome == PhotoOutcome::Mapped) {
        result = writeAndRecord(store, std::move(result));
        // Only a photo that was written and recorded is committed, so the planner never counts a
        // fix as holding a photo that failed.
        if (result.outcome == PhotoOutcome::Mapped) {
            planner.commit(result);
        }
    }
    // A result can carry a row the view no longer has, as when writeAndRecord refused it, so the
    // cursor moves only to a row inside the view.
    if (result.row && *result.row < store.recordCount()) {
        store.moveTo(*result.row);
    }
    appendLibraryMessages(result.message, messages.take());
    return result;
}

// Runs step over each item while active holds, telling each result and the progress.
template <typename Item, typename Step>
PhotoMappingRun eachPhoto(const std::vector<Item>& items, const std::atomic<bool>& active,
                          const MappingProgress& progress, const PhotoResultListener& onResult,
                          const Step& step) {
    PhotoMappingRun run;
    // Reserved for every item, though a cancelled run holds fewer.
    run.results.reserve(items.size());
    for (const Item& item : items) {
        // active is checked before each item, so a run cancelled partway keeps the results already
        // made, and the item in progress finishes.
        if (!active.load()) {
            run.cancelled = true;
            break;
        }
        run.results.push_back(step(item));
        if (onResult) {
            onResult(run.results.back());
        }
        if (progress) {
            // Progress counts the results made so far: 3 of 10 after the third item.
            progress(run.results.size(), items.size());
        }
    }
    return run;
}

}  // namespace

PhotoMappingRun mapPhotos(LogStore& store, const std::vector<std::filesystem::path>& photos,
                          const std::atomic<bool>& active, const MappingProgress& progress,
                          const PhotoResultListener& onResult, const GeotagOptions& options) {
    // The display stays suspended for the whole run, reading included.
    const DisplaySuspension suspension(store);
    const std::optional<std::vector<PhotoCapture>> captures =
        readPhotoCaptures(photos, active, nullptr);
    // No captures means reading was cancelled; the run comes back empty and marked cancelled.
    if (!captures) {
        return {{}, true};
    }
    // One planner serves the whole run, so each commit is seen by the photos after it.
    MappingPlanner planner(store, options, RecordBasis::ViewRecords);
    return eachPhoto(*captures, active, progress, onResult, [&](const PhotoCapture& capture) {
        return mapCapture(store, planner, capture);
    });
}

PhotoMappingResult mapSinglePhoto(LogStore& store, const std::filesystem::path& photo,
                                  const GeotagOptions& options) {
    // A fresh planner for one photo, whose capture is read on this thread.
    MappingPlanner planner(store, options, RecordBasis::ViewRecords);
    return mapCapture(store, planner, readPhotoCapture(photo));
}

PhotoMappingRun writePlannedPhotos(LogStore& store, const std::vector<PhotoMappingResult>& plan,
                                   const std::atomic<bool>& active, const MappingProgress& progress,
                                   const PhotoResultListener& onResult) {
    const DisplaySuspension suspension(store);
    return eachPhoto(plan, active, progress, onResult, [&](const PhotoMappingResult& planned) {
        // Entries that are not Mapped pass through unchanged and still count toward progress.
        if (planned.outcome != PhotoOutcome::Mapped) {
            return planned;
        }
        // The plan was decided earlier, so only the write and the record remain, with the messages
        // they draw from the library.
        Exiv2MessageCapture messages(planned.photo.string());
        PhotoMappingResult result = writeAndRecord(store, planned);
        appendLibraryMessages(result.message, messages.take());
        return result;
    });
}

}  // namespace corvane
