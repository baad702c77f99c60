/*
 * Runs the main window's photo panel. Choosing a photo loads its whole folder into the thumbnail
 * browser, and selecting a thumbnail shows that photo and fills the date and position labels from
 * its EXIF. The mapping buttons then tag photos against the open log through dm_. Every button,
 * thumbnail and grid click is wrapped in guarded, so the exception the single-photo mapping throws
 * goes there. photoWorkAllowed is the common gate, and setLogBusy freezes the log model and the
 * buttons while a job runs. A grid click goes the other way, from a fix to the photo recorded at
 * it.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

#include <stdexcept>

#include "background_job.h"
#include "dialog_provider.h"
#include "error_text.h"
#include "geotag/capture_time.h"
#include "geotag/photo_formats.h"
#include "geotag/photo_metadata.h"
#include "geotag/photo_panel_text.h"
#include "log_table_model.h"
#include "main_window.h"
#include "mapping_summary.h"
#include "photo_folder.h"
#include "photo_view.h"
#include "thumbnail_browser.h"

namespace corvane::app {

namespace {

// JPEGs first, as before; RAW and HEIF photos open their folders too.
QString photoFilter() {
    // Builds one "*.ext" pattern per extension from sidecarOnlyExtensions and joins them with ';',
    // so the whole filter reads label|patterns|label|patterns.
    QStringList raw;
    for (const std::string_view extension : sidecarOnlyExtensions()) {
        raw << QStringLiteral("*.") +
                   QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
    }
    return QStringLiteral("JPEG Bitmap|*.jpg;*.jpeg;*.jpe;*.jif|Camera RAW and HEIF|") +
           raw.join(QLatin1Char(';'));
}

std::filesystem::path toPath(const QString& path) {
    // Hands the UTF-8 bytes of the QString to std::filesystem::path as a narrow string.
    return std::filesystem::path(path.toStdString());
}

QString fieldText(const FieldText& text) {
    // The view is copied with its explicit size, so the field text need not be null-terminated.
    const std::string_view view = text.view();
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

}  // namespace

void TFrmMain::wirePhotoPanel() {
    // Pairs each button with its member handler so that one loop connects them all. The
    // init-capture copies the member pointer out of the structured binding, which a lambda cannot
    // capture before C++20.
    const std::pair<QToolButton*, void (TFrmMain::*)()> buttons[] = {
        {ButtonOpenPhoto, &TFrmMain::ButtonOpenPhotoClick},
        {ButtonPhotoMapping, &TFrmMain::ButtonPhotoMappingClick},
        {ButtonSinglePhotoMapping, &TFrmMain::ButtonSinglePhotoMappingClick},
        {ButtonManualPhotoMapping, &TFrmMain::ButtonManualPhotoMappingClick},
        {ButtonDeleteSingleMapping, &TFrmMain::ButtonDeleteSingleMappingClick},
        {ButtonDeleteAllMapping, &TFrmMain::ButtonDeleteAllMappingClick},
        {ButtonKMZ, &TFrmMain::ButtonKMZClick},
    };
    for (const auto& [button, handler] : buttons) {
        connect(button, &QToolButton::clicked, this,
                [this, handler = handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    connect(ImageEnMView1, &ThumbnailBrowser::imageSelected, this,
            [this](int row) { guarded([this, row] { ImageEnMView1ImageSelect(row); }); });
    // Only the column is passed on, and DBGrid1CellClick ignores it; the photo is found from the
    // store's current fix.
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& cell) {
        guarded([this, column = cell.column()] { DBGrid1CellClick(column); });
    });
}

// False while any of the mapping, KMZ or view jobs runs, or when the log is closed or has no
// records. Every photo action that touches dm_ checks it first.
bool TFrmMain::photoWorkAllowed() const {
    return !mappingJob_->isRunning() && !kmzJob_->isRunning() && !viewJob_->isRunning() &&
           dm_.CDSKestor.isOpen() && dm_.CDSKestor.recordCount() > 0;
}

void TFrmMain::setLogBusy(bool busy) {
    // The frozen flag is what chooseTrackFix and filterToTrackSpan test before touching the log.
    model_->setFrozen(busy);
    for (QToolButton* button :
         {ButtonDeleteSingleMapping, ButtonDeleteAllMapping, ButtonManualPhotoMapping,
          ButtonSinglePhotoMapping, ButtonPhotoMapping, ButtonKMZ, ButtonSaveFile}) {
        button->setEnabled(!busy);
    }
    // On release, moves the grid back to the store's cursor, which may have changed during the
    // job; this is skipped when there is no current record.
    if (!busy && dm_.CDSKestor.hasCurrent()) {
        followStoreCursor(static_cast<int>(dm_.CDSKestor.cursorRow()));
    }
}

void TFrmMain::clearPhotoLabels() {
    LabelPhotoDatetime->clear();
    LabelLongitude->clear();
    LabelLatitude->clear();
}

void TFrmMain::showJobError(const JobOutcome& outcome) {
    // The first line reads "<kind>: <message>".
    dialogs_.notify(
        this, QStringLiteral("%1: %2").arg(outcome.errorKind, errorBoxText(outcome.errorMessage)),
        QStringLiteral("Application Error"), DialogProvider::Icon::Error);
}

void TFrmMain::ButtonOpenPhotoClick() {
    // Cleared before the dialog opens, so the labels of the previous photo are gone even if the
    // dialog is cancelled.
    clearPhotoLabels();
    const auto choice = dialogs_.openFile(this, QString(), photoFilter());
    if (!choice) {
        return;
    }
    const QFileInfo chosen(choice->path);
    // The browser gets every image in the chosen file's folder, not just the file, so auto-mapping
    // covers the folder.
    ImageEnMView1->setPaths(imageFilesIn(chosen.absolutePath()));
    if (ImageEnMView1->count() > 0) {
        // Thumbnail 0 is marked while the viewer shows the file actually chosen, which need not be
        // first in the folder.
        ImageEnMView1->selectSilently(0);
        ImageEnView1->showPhoto(choice->path);
    }
}

void TFrmMain::ImageEnMView1ImageSelect(int index) {
    clearPhotoLabels();
    // Rejects out-of-range rows, including -1 for no selection, which leave the labels empty.
    if (index < 0 || index >= ImageEnMView1->count()) {
        return;
    }
    const QString path = ImageEnMView1->paths()[index];
    ImageEnView1->showPhoto(path);
    const PhotoExif exif = readPhotoMetadata(toPath(path));
    // Without EXIF the photo is still shown, but the labels stay empty and the log is not
    // searched.
    if (!exif.hasExif) {
        return;
    }
    const PhotoPanelTexts texts = photoPanelTexts(exif);
    LabelPhotoDatetime->setText(QString::fromStdString(texts.dateTime));
    LabelLongitude->setText(QString::fromStdString(texts.longitude));
    LabelLatitude->setText(QString::fromStdString(texts.latitude));

    const DateTime time = selectedPhotoCaptureTime(exif.dateTimeOriginal);
    // A running job has the log to itself; the grid follows once it is back.
    if (photoWorkAllowed()) {
        // Moves the log to the photo's time only when no job holds it and the log has records.
        dm_.FindPictureInDB(time);
    }
}

void TFrmMain::ButtonPhotoMappingClick() {
    // With no thumbnails loaded, the click opens the file dialog instead and stops there; a second
    // click starts the mapping.
    if (ImageEnMView1->count() == 0) {
        ButtonOpenPhotoClick();
        return;
    }
    if (!photoWorkAllowed()) {
        return;
    }
    // The worker reads its own copy of the list: choosing another folder meanwhile changes nothing.
    startMappingPreview(ImageEnMView1->paths());
}

void TFrmMain::finishPhotoMapping(const JobOutcome& outcome, const PhotoMappingRun& run,
                                  std::size_t photos) {
    // Unfreezes first, so the log and buttons come back whether the run failed or not.
    setLogBusy(false);
    if (outcome.failed) {
        showJobError(outcome);
        return;
    }
    // Any failed photo in the summary turns the dialog's icon into a warning.
    const MappingSummary summary = summariseMapping(run, photos);
    // The grid already shows what the run recorded; the table tells why the rest was not.
    dialogs_.showMappingSummary(
        this, summary, QStringLiteral("Photographs Auto-mapping"),
        summary.failed > 0 ? DialogProvider::Icon::Warning : DialogProvider::Icon::Information);
}

void TFrmMain::ButtonSinglePhotoMappingClick() {
    // Needs a selected thumbnail as well as the usual gate.
    if (ImageEnMView1->selectedIndex() < 0 || !photoWorkAllowed()) {
        return;
    }
    const PhotoMappingResult result = dm_.PhotoGPSMappingSingle(ImageEnMView1->selectedPath());
    // Repaints at once, because the mapping may have recorded the photo at a fix.
    DBGrid1->viewport()->update();
    // A photo that could not be tagged is an error to tell; one that does not map is no news.
    const bool failed =
        result.outcome == PhotoOutcome::ReadFailed || result.outcome == PhotoOutcome::WriteFailed ||
        result.outcome == PhotoOutcome::Refused || result.outcome == PhotoOutcome::NotRegularFile;
    if (failed) {
        // Uses the result's own message when it has one, else the outcome's generic text. The
        // throw goes to guarded, which wraps this handler in wirePhotoPanel.
        const std::string reason =
            result.message.empty() ? std::string(photoOutcomeText(result.outcome)) : result.message;
        throw std::runtime_error(reason);
    }
}

void TFrmMain::ButtonManualPhotoMappingClick() {
    if (ImageEnMView1->selectedIndex() < 0 || !photoWorkAllowed()) {
        return;
    }
    // Repaint however it ends: a photo whose tags could not be written leaves the grid as it was,
    // and the error is shown.
    const auto repaint = qScopeGuard([this] { DBGrid1->viewport()->update(); });
    dm_.AddPicturePathManually(ImageEnMView1->selectedPath());
}

void TFrmMain::ButtonDeleteSingleMappingClick() {
    if (photoWorkAllowed()) {
        dm_.DeleteSingleMapping();
    }
}

void TFrmMain::ButtonDeleteAllMappingClick() {
    if (!photoWorkAllowed()) {
        return;
    }
    // Declining leaves every mapping as it is and shows no further message.
    if (!dialogs_.confirm(this, QStringLiteral("Are you sure to delete all mapping?"),
                          QStringLiteral("Deletion Confrimation"), DialogProvider::Icon::None)) {
        return;
    }
    dm_.DeleteAllMapping();
    dialogs_.notify(this, QStringLiteral("Deletion Completed!"), QStringLiteral("Data Operation"),
                    DialogProvider::Icon::None);
}

void TFrmMain::DBGrid1CellClick(int /*column*/) {
    showPhotoOfCurrentFix(false);
}

// openItsFolder is true from the track window's photo choice. A grid click shows the photo only if
// its folder is already in the browser.
void TFrmMain::showPhotoOfCurrentFix(bool openItsFolder) {
    if (!photoWorkAllowed()) {
        return;
    }
    const TrackPoint& fix = dm_.CDSKestor.current();
    const QString name = fieldText(fix.fileName);
    // A fix with an empty or blank file name has no photo recorded, so there is nothing to show.
    if (name.trimmed().isEmpty()) {
        return;
    }
    // Joins the fix's folder field with its name; a file that has since been moved or deleted ends
    // the lookup quietly.
    const QString photo = QDir(fieldText(fix.path)).filePath(name);
    if (!QFileInfo(photo).isFile()) {
        return;
    }
    if (openItsFolder && !ImageEnMView1->paths().contains(photo)) {
        ImageEnMView1->setPaths(imageFilesIn(QFileInfo(photo).absolutePath()));
    }
    // indexOf compares exact path strings, so the same file spelled differently is not found and
    // nothing happens.
    const int row = static_cast<int>(ImageEnMView1->paths().indexOf(photo));
    if (row < 0) {
        return;
    }
    // Selected before the photo is read, so an unreadable capture time still leaves it shown.
    ImageEnMView1->selectSilently(row);
    ImageEnMView1->centreOn(row);
    // Calls the select handler directly to show the photo and fill the labels; when allowed it
    // also runs FindPictureInDB with the photo's time.
    ImageEnMView1ImageSelect(row);
}

}  // namespace corvane::app
