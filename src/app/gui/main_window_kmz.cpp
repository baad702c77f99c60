#include <QComboBox>
#include <QFileInfo>
#include <QToolButton>

#include <algorithm>

#include "background_job.h"
#include "dialog_provider.h"
#include "main_window.h"
#include "settings_store.h"

namespace corvane::app {

namespace {

constexpr const char* kViewerDialogTitle =
    "First Time Initialization. Please Select Path of Google Earth!";
// The viewer's program has no fixed file name on this desktop: any file may be chosen.
constexpr const char* kViewerFilter = "All files|*";
constexpr const char* kArchiveFilter = "kmz|*.kmz";

}  // namespace

bool TFrmMain::chooseViewerIfMissing() {
    QStringList candidates{dm_.GoogleEarthPath};
    candidates += dm_.environment().viewerPaths;
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo::exists(candidate)) {
            return true;
        }
    }
    // Asked once: without a viewer on the computer, the answer would be the same at every export.
    if (dm_.FViewerQuestionAnswered) {
        return true;
    }
    const auto choice =
        dialogs_.openFile(this, QLatin1String(kViewerDialogTitle), QLatin1String(kViewerFilter));
    if (choice && !QFileInfo::exists(choice->path)) {
        return false;
    }
    try {
        // The archive opens with the desktop's handler; the viewer path is only remembered.
        if (choice) {
            dm_.SaveGoogleEarthPath(choice->path);
        } else {
            dm_.SaveViewerQuestionAnswered();
        }
    } catch (const SettingsError& error) {
        showError(QString::fromStdString(error.what()));
    }
    return true;
}

void TFrmMain::ButtonKMZClick() {
    if (!photoWorkAllowed() || !chooseViewerIfMissing()) {
        return;
    }
    const auto choice = dialogs_.saveFile(this, QLatin1String(kArchiveFilter), dm_.AppTitle);
    if (!choice) {
        return;
    }
    // Ask about the file that will really be written, extension and all.
    const QString archive = TdmKestor::KmzArchiveName(choice->path);
    if (!confirmReplace(dialogs_, this, archive)) {
        return;
    }
    // The lists hold whole numbers only; the export stores both for later exports and starts.
    dm_.RecordInterval = ComboBoxInterval->currentText().toInt();
    dm_.TimeZoneDifferent = ComboBoxTimeZone->currentText().toInt();
    const TdmKestor::KmzRequest request{archive, dm_.AppTitle};
    const auto records = static_cast<long long>(dm_.CDSKestor.recordCount());
    auto report = std::make_shared<TdmKestor::KmzExportReport>();
    setLogBusy(true);
    kmzJob_->start(
        [&dm = dm_, request, records, report](JobControl& control) {
            control.setMaximum(records);
            *report = dm.ExportToKMZ(request, [&control](std::size_t visited, std::size_t) {
                control.setProgress(static_cast<long long>(visited));
            });
            control.setProgress(records);
        },
        [this, report, archive](const JobOutcome& outcome) {
            finishKmzExport(outcome, *report, archive);
        },
        [&dm = dm_] { dm.FKMZCancel = true; });
}

void TFrmMain::finishKmzExport(const JobOutcome& outcome, const TdmKestor::KmzExportReport& report,
                               const QString& archive) {
    setLogBusy(false);
    if (outcome.failed) {
        showJobError(outcome);
        return;
    }
    if (!report.settingsError.isEmpty()) {
        showError(report.settingsError);
    }
    switch (report.result.outcome) {
        case KmzExportResult::Outcome::Written:
            tellSkippedPhotos(report.result.skippedPhotos);
            if (!dialogs_.openDocument(archive)) {
                offerArchiveFolder(archive);
            }
            break;
        case KmzExportResult::Outcome::Failed:
            showError(QString::fromStdString(report.result.error));
            break;
        case KmzExportResult::Outcome::Cancelled:
            // The archive was left as it was; there is nothing to open.
            break;
    }
}

void TFrmMain::tellSkippedPhotos(const std::vector<KmzSkippedPhoto>& skipped) {
    if (skipped.empty()) {
        return;
    }
    // The archive is good without them, but the user expected these photos on the globe.
    constexpr std::size_t kListed = 10;
    QString text = skipped.size() == 1
                       ? tr("A photo could not be packed; its placemark is in the archive "
                            "without it:")
                       : tr("%1 photos could not be packed; their placemarks are in the archive "
                            "without them:")
                             .arg(skipped.size());
    for (std::size_t i = 0; i < std::min(skipped.size(), kListed); ++i) {
        text += QLatin1Char('\n') + QString::fromStdString(skipped[i].describe());
    }
    if (skipped.size() > kListed) {
        text += QLatin1Char('\n') + tr("and %1 more").arg(skipped.size() - kListed);
    }
    dialogs_.notify(this, text, QStringLiteral("Convert to KMZ"), DialogProvider::Icon::Warning);
}

void TFrmMain::offerArchiveFolder(const QString& archive) {
    // Written, but nothing will appear: say where it is, so the user can open or share it.
    if (dialogs_.notifyWithAction(
            this,
            tr("The archive was written to %1.\n\nNo program on this computer opens KMZ files: "
               "open the archive in a globe viewer, or share it from its folder.")
                .arg(archive),
            QStringLiteral("Convert to KMZ"), DialogProvider::Icon::Information,
            tr("Open Folder"))) {
        dialogs_.openDocument(QFileInfo(archive).absolutePath());
    }
}

}  // namespace corvane::app
