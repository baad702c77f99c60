#include <vector>

#include "geotag/fix_choice.h"
#include "geotag/mapping_records.h"
#include "tdm_kestor.h"

namespace corvane::app {

namespace {

std::filesystem::path photoPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// Clears the flag however the run ends, so the window never waits on a run that has stopped.
class ActiveFlagReset {
public:
    explicit ActiveFlagReset(std::atomic<bool>& flag) : flag_(flag) {}
    ~ActiveFlagReset() { flag_ = false; }
    ActiveFlagReset(const ActiveFlagReset&) = delete;
    ActiveFlagReset& operator=(const ActiveFlagReset&) = delete;

private:
    std::atomic<bool>& flag_;
};

}  // namespace

bool TdmKestor::IsFileExistInDB(const QString& path) {
    return isFileRecordedInView(CDSKestor, photoPath(path));
}

FixChoice TdmKestor::AddPicturePath(const QString& path, DateTime captureTime) {
    return addPicturePath(CDSKestor, photoPath(path), captureTime);
}

bool TdmKestor::AddPicturePathManually(const QString& path) {
    return addPicturePathManually(CDSKestor, photoPath(path));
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
    const ActiveFlagReset reset(FPhotoMappingActive);
    std::vector<std::filesystem::path> paths;
    paths.reserve(static_cast<std::size_t>(photos.size()));
    for (const QString& photo : photos) {
        paths.push_back(photoPath(photo));
    }
    return mapPhotos(CDSKestor, paths, FPhotoMappingActive, progress, onResult);
}

PhotoMappingResult TdmKestor::PhotoGPSMappingSingle(const QString& path) {
    return mapSinglePhoto(CDSKestor, photoPath(path));
}

}  // namespace corvane::app
