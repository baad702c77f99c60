/*
 * Connects the camera offset bar's signals to settings saves and clock synchronisation, and
 * geotags photos in two background passes on mappingJob_. startMappingPreview plans the mappings
 * for the given photos. If that pass does not fail and yields a plan, the user ticks photos in a
 * dialog, and writeChosenPhotos clears the view's mappings and writes the chosen ones. Each pass
 * sets dm_.FPhotoMappingActive and marks the log busy before it starts. The cancel action clears
 * the flag.
 */
#include <QToolButton>

#include <memory>

#include "background_job.h"
#include "camera_offset_bar.h"
#include "dialog_provider.h"
#include "error_text.h"
#include "geotag/mapping_plan.h"
#include "main_window.h"
#include "settings_store.h"
#include "thumbnail_browser.h"

namespace corvane::app {

namespace {

const QString kMappingCaption = QStringLiteral("Photographs Auto-mapping");

}  // namespace

void TFrmMain::wirePhotoMatching() {
    // Each change on the bar saves all three settings, taking the two that did not change from
    // dm_.
    connect(PhotoMatchingBar, &CameraOffsetBar::offsetChanged, this, [this](std::int64_t offset) {
        savePhotoMatchingSettings(static_cast<qint32>(offset), dm_.PhotoMaxGap,
                                  dm_.PhotoInterpolation);
    });
    // A rejected offset is only reported; nothing is saved.
    connect(PhotoMatchingBar, &CameraOffsetBar::offsetRejected, this,
            [this](const QString& reason) { showError(reason); });
    connect(PhotoMatchingBar, &CameraOffsetBar::maxGapChanged, this, [this](int minutes) {
        savePhotoMatchingSettings(dm_.CameraClockOffset, minutes, dm_.PhotoInterpolation);
    });
    connect(PhotoMatchingBar, &CameraOffsetBar::interpolationChanged, this,
            [this](bool interpolation) {
                savePhotoMatchingSettings(dm_.CameraClockOffset, dm_.PhotoMaxGap, interpolation);
            });
    connect(PhotoMatchingBar, &CameraOffsetBar::synchroniseRequested, this,
            [this] { guarded([this] { ButtonSynchroniseClick(); }); });
}

void TFrmMain::savePhotoMatchingSettings(qint32 offset, qint32 maxGapMinutes, bool interpolation) {
    try {
        // A failed save is shown as an error and is not thrown on.
        dm_.SavePhotoMatchingSettings(offset, maxGapMinutes, interpolation);
    } catch (const SettingsError& error) {
        // The values hold for this session all the same.
        showError(QString::fromStdString(error.what()));
    }
}

void TFrmMain::ButtonSynchroniseClick() {
    if (!photoWorkAllowed()) {
        return;
    }
    // A negative index means no photo is selected in the browser.
    if (ImageEnMView1->selectedIndex() < 0) {
        dialogs_.notify(this,
                        QStringLiteral("Select the photograph and the fix it was taken at first."),
                        QStringLiteral("Synchronise Camera Clock"), DialogProvider::Icon::None);
        return;
    }
    try {
        // The bar shows the offset that SynchroniseCameraClock returns. If saving it throws, the
        // bar goes back to dm_.CameraClockOffset.
        PhotoMatchingBar->showOffset(dm_.SynchroniseCameraClock(ImageEnMView1->selectedPath()));
    } catch (const SettingsError& error) {
        PhotoMatchingBar->showOffset(dm_.CameraClockOffset);
        showError(QString::fromStdString(error.what()));
    }
}

void TFrmMain::startMappingPreview(const QStringList& photos) {
    // Stays an empty optional until the worker fills it. If it is still empty after a successful
    // finish, no dialog is shown.
    auto plan = std::make_shared<std::optional<std::vector<PhotoMappingResult>>>();
    dm_.FPhotoMappingActive = true;
    setLogBusy(true);
    mappingJob_->start(
        [&dm = dm_, photos, plan](JobControl& control) {
            // The progress range is the number of photos; the callback reports how many are done.
            control.setMaximum(photos.size());
            *plan = dm.PlanPhotoGPSMapping(photos, [&control](std::size_t done, std::size_t) {
                control.setProgress(static_cast<long long>(done));
            });
        },
        [this, plan](const JobOutcome& outcome) {
            setLogBusy(false);
            if (outcome.failed) {
                showJobError(outcome);
            } else if (*plan) {
                guarded([this, plan] { showMappingPreview(**plan); });
            }
        },
        [&dm = dm_] { dm.FPhotoMappingActive = false; });
}

void TFrmMain::showMappingPreview(const std::vector<PhotoMappingResult>& plan) {
    const std::optional<std::vector<bool>> checks =
        dialogs_.choosePhotosToTag(this, plan, kMappingCaption);
    if (checks) {
        // Writes only when the dialog returns a check list; cancelling returns none. The full plan
        // size is passed on as the photo count.
        writeChosenPhotos(withChosenPhotos(plan, *checks), plan.size());
    }
}

void TFrmMain::writeChosenPhotos(std::vector<PhotoMappingResult> plan, std::size_t photos) {
    // Checked again at the start of the write pass, which follows the dialog.
    if (!photoWorkAllowed()) {
        return;
    }
    auto run = std::make_shared<PhotoMappingRun>();
    dm_.FPhotoMappingActive = true;
    setLogBusy(true);
    mappingJob_->start(
        [&dm = dm_, plan = std::move(plan), run, observer = mappingObserver_](JobControl& control) {
            control.setMaximum(static_cast<long long>(plan.size()));
            // The plan was made as if the view held no mappings: the run replaces them. Clearing
            // walks the whole view, on a large log work for the worker too.
            dm.DeleteAllMapping();
            *run = dm.WritePlannedPhotoGPSMapping(plan, [&](std::size_t done, std::size_t total) {
                control.setProgress(static_cast<long long>(done));
                if (observer) {
                    observer(done, total);
                }
            });
        },
        [this, run, photos](const JobOutcome& outcome) {
            // finishPhotoMapping receives the run's result and the number of photos that were
            // planned.
            finishPhotoMapping(outcome, *run, photos);
        },
        [&dm = dm_] { dm.FPhotoMappingActive = false; });
}

}  // namespace corvane::app
