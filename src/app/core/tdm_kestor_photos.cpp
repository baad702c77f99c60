/*
 * Wraps the geotag library for TdmKestor's photo actions. Each method turns its QString paths into
 * filesystem paths and calls the matching library function on CDSKestor, most of them with the
 * current PhotoMatchingOptions(). The mapping runs pass FPhotoMappingActive to the library as
 * their stop flag. PlanPhotoGPSMapping only reads capture times and plans, while
 * WritePlannedPhotoGPSMapping writes a plan it is handed, so a plan can be shown before anything
 * is written. SynchroniseCameraClock works out the camera offset from one photo and the current
 * fix, then saves it.
 */
#include <stdexcept>
#include <vector>

#include "flag_reset.h"
#include "geotag/camera_offset.h"
#include "geotag/capture_time.h"
#include "geotag/fix_choice.h"
#include "geotag/mapping_plan.h"
#include "geotag/mapping_records.h"
#include "geotag/photo_metadata.h"
#include "tdm_kestor.h"

namespace corvane::app {

namespace {

std::filesystem::path photoPath(const QString& path) {
    // Converted through toStdString, so the path holds the QString's UTF-8 bytes.
    return std::filesystem::path(path.toStdString());
}

std::vector<std::filesystem::path> photoPaths(const QStringList& photos) {
    std::vector<std::filesystem::path> paths;
    // One slot for each photo, in the order the photos came in; an empty list gives an empty
    // vector.
    paths.reserve(static_cast<std::size_t>(photos.size()));
    for (const QString& photo : photos) {
        paths.push_back(photoPath(photo));
    }
    return paths;
}

}  // namespace

bool TdmKestor::IsFileExistInDB(const QString& path) {
    return isFileRecordedInView(CDSKestor, photoPath(path));
}

FixChoice TdmKestor::AddPicturePath(const QString& path, DateTime captureTime) {
    return addPicturePath(CDSKestor, photoPath(path), captureTime);
}

bool TdmKestor::AddPicturePathManually(const QString& path) {
    return addPicturePathManually(CDSKestor, photoPath(path), PhotoMatchingOptions());
}

void TdmKestor::DeleteSingleMapping() {
    deleteSingleMapping(CDSKestor);
}

void TdmKestor::DeleteAllMapping() {
    // Without a record in the log there is nothing to clear: no walk over a view of millions.
    if (CDSKestor.recordedFixes() > 0) {
        deleteAllMapping(CDSKestor);
    }
}

void TdmKestor::FindPictureInDB(DateTime time) {
    findPictureInLog(CDSKestor, time);
}

PhotoMappingRun TdmKestor::PhotoGPSMapping(const QStringList& photos,
                                           const MappingProgress& progress,
                                           const PhotoResultListener& onResult) {
    const FlagReset reset(FPhotoMappingActive);
    // The photo paths are converted in full before the run starts.
    return mapPhotos(CDSKestor, photoPaths(photos), FPhotoMappingActive, progress, onResult,
                     PhotoMatchingOptions());
}

PhotoMappingResult TdmKestor::PhotoGPSMappingSingle(const QString& path) {
    return mapSinglePhoto(CDSKestor, photoPath(path), PhotoMatchingOptions());
}

std::optional<std::vector<PhotoMappingResult>> TdmKestor::PlanPhotoGPSMapping(
    const QStringList& photos, const MappingProgress& progress) {
    const FlagReset reset(FPhotoMappingActive);
    const std::optional<std::vector<PhotoCapture>> captures =
        readPhotoCaptures(photoPaths(photos), FPhotoMappingActive, progress);
    // When reading the capture times yields none, the plan yields none too, and no matching is
    // tried.
    if (!captures) {
        return std::nullopt;
    }
    // Planned against RecordBasis::ClearedView; nothing is written to the view here.
    return planMapping(CDSKestor, *captures, PhotoMatchingOptions(), RecordBasis::ClearedView);
}

PhotoMappingRun TdmKestor::WritePlannedPhotoGPSMapping(const std::vector<PhotoMappingResult>& plan,
                                                       const MappingProgress& progress,
                                                       const PhotoResultListener& onResult) {
    const FlagReset reset(FPhotoMappingActive);
    return writePlannedPhotos(CDSKestor, plan, FPhotoMappingActive, progress, onResult);
}

qint32 TdmKestor::SynchroniseCameraClock(const QString& photo) {
    // A current record is needed before the photo is even read; without one, this throws and
    // nothing is saved.
    if (!CDSKestor.hasCurrent()) {
        throw std::runtime_error("The log view holds no fix to set the camera's clock by");
    }
    const PhotoExif exif = readPhotoMetadata(photoPath(photo));
    if (!exif.hasExif) {
        // The error names the photo in quotes, for example "a.jpg" holds no EXIF capture time.
        throw InvalidCaptureTimeError("\"" + photo.toStdString() + "\" holds no EXIF capture time");
    }
    // The capture time comes from the EXIF original date/time, through selectedPhotoCaptureTime.
    const DateTime captureTime = selectedPhotoCaptureTime(exif.dateTimeOriginal);
    const auto offset =
        static_cast<qint32>(cameraOffsetBetween(captureTime, CDSKestor.current().gpsDateTime));
    // PhotoMaxGap and PhotoInterpolation are saved as they stand, so only the offset changes; the
    // new offset is also returned to the caller.
    SavePhotoMatchingSettings(offset, PhotoMaxGap, PhotoInterpolation);
    return offset;
}

}  // namespace corvane::app
