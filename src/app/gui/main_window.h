#pragma once

#include <QMainWindow>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gpsbabel_listing.h"
#include "tdm_kestor.h"
#include "track_file_filters.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSplitter;
class QTableView;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {
class LogTableModel;
}

namespace corvane::app {

class BackgroundJob;
class CameraOffsetBar;
class DialogProvider;
class JourneyTreeItem;
class PhotoView;
class ProgressPanel;
class TFrmParameters;
class ThumbnailBrowser;
class TrackWindow;
struct JobOutcome;

// The main window. It holds no data: every control shows state of the data module or calls one
// of its operations. Controls carry the names the rest of the application and the tests know.
class TFrmMain : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* kInitialCaption = "Corvane Application Software";

    TFrmMain(TdmKestor& dataModule, TFrmParameters& parameters, DialogProvider& dialogs);
    ~TFrmMain() override;

    // The first showing: pickers, tree, lists from the settings, caption, ports.
    void FormShow();
    // Writes the statistics panel and the four pickers.
    void ShowParameters();
    // Brings the window forward for a second start: restores it when minimised, else raises it,
    // or its open modal dialog.
    void activateFromOtherInstance();
    // A second start's request: come forward, and open file (an absolute path) as "Open file"
    // would, unless it is empty. While a job or a dialog is busy with the open log, the file is
    // not opened and the user is told so.
    void openFromOtherInstance(const QString& file);
    // The background jobs, for orderly shutdown and tests.
    BackgroundJob& downloadJob() { return *downloadJob_; }
    BackgroundJob& eraseJob() { return *eraseJob_; }
    BackgroundJob& mappingJob() { return *mappingJob_; }
    BackgroundJob& kmzJob() { return *kmzJob_; }
    // Loads logs and makes views too large to be made at once; its progress shows in the status
    // bar, and the window goes on meanwhile.
    BackgroundJob& viewJob() { return *viewJob_; }
    ProgressPanel* progressPanel() const { return progressPanel_; }

    // Work this small is done at once on the UI thread; larger work goes to viewJob. Tests lower
    // the limits to drive the worker with small logs.
    struct InlineLimits {
        // The fixes a view looks at (TdmKestor::viewWork).
        std::size_t viewFixes = 200'000;
        // The size of a log file.
        std::uintmax_t logBytes = 4u << 20;
    };
    void setInlineLimits(InlineLimits limits) { inlineLimits_ = limits; }
    // Called on viewJob's worker before it reads anything, for tests that must act while it works.
    void setViewWorkObserver(std::function<void()> observer) {
        viewWorkObserver_ = std::move(observer);
    }

    // The start-up log (TdmKestor::startLog): loaded as "Open file" does; when it cannot be read
    // the window shows no log and says why.
    // Called on the mapping worker after each photo, for tests that must act at a known point.
    using MappingObserver = std::function<void(std::size_t done, std::size_t total)>;
    void setMappingObserver(MappingObserver observer) { mappingObserver_ = std::move(observer); }
    // The grid's model over the data module's log.
    LogTableModel* gridModel() const { return model_; }
    void openStartLog(const QString& file);
    // Waits for every running job (closing the window does it too).
    void waitForJobs();

    // Handlers, wired to their controls; public so tests can drive them like a click.
    void sCheckBox1Click();
    void GetDownloadComport();
    void ButtonDownloadClick();
    void ButtonEraseClick();
    void ButtonOpenFileClick();
    void ButtonSaveFileClick();
    void ButtonFilteringClick();
    void ButtonLandmarkClick();
    void TreeView1Change(QTreeWidgetItem* node, QTreeWidgetItem* previous);
    void TreeView1Click();
    // Ctrl+Delete in the grid.
    void deleteCurrentRecord();
    void ButtonOpenPhotoClick();
    void ImageEnMView1ImageSelect(int index);
    void ButtonPhotoMappingClick();
    void ButtonSinglePhotoMappingClick();
    void ButtonManualPhotoMappingClick();
    void ButtonDeleteSingleMappingClick();
    void ButtonDeleteAllMappingClick();
    void DBGrid1CellClick(int column);
    void ButtonKMZClick();
    // Sets the camera clock offset from the selected photo and the grid's fix.
    void ButtonSynchroniseClick();
    // Opens the track window (main_window_track.cpp).
    void ButtonTrackClick();
    // Null until the track window was first opened.
    TrackWindow* trackWindow() const { return trackWindow_; }

    // Controls.
    QLabel* Image1;    // banner
    QWidget* sPanel3;  // the device and file row
    QCheckBox* sCheckBox1;
    QLabel* Image2;
    QComboBox* CBoxComport;
    QToolButton* ButtonDownload;
    QToolButton* ButtonErase;
    QToolButton* ButtonOpenFile;
    QToolButton* ButtonSaveFile;
    QLabel* Image3;
    QComboBox* ComboBoxTimeZone;
    QLabel* Image6;
    QComboBox* ComboBoxInterval;
    QToolButton* ButtonKMZ;
    QWidget* sPanel4;  // the filter row
    QLabel* Image5;
    QDateEdit* DatePickerStart;
    QTimeEdit* TimePickerStart;
    QDateEdit* DatePickerEnd;
    QTimeEdit* TimePickerEnd;
    QLabel* Image4;
    QComboBox* ComboBoxSpeedLower;
    QComboBox* ComboBoxSpeedOver;
    QToolButton* ButtonFiltering;
    QToolButton* ButtonLandmark;
    QToolButton* ButtonTrack;
    QSplitter* Splitter1;
    QTreeWidget* TreeView1;
    QTableView* DBGrid1;
    QLabel* slblTotalDistance;
    QLabel* slblTotalTime;
    QLabel* slblTotalMoveTime;
    QLabel* slblMaxHeight;
    QLabel* slblMinHeight;
    QLabel* slblMaxSpeed;
    QLabel* slblAvgSpeed;
    PhotoView* ImageEnView1;
    QLabel* LabelPhotoDatetime;
    QLabel* LabelLongitude;
    QLabel* LabelLatitude;
    QToolButton* ButtonDeleteSingleMapping;
    QToolButton* ButtonDeleteAllMapping;
    QToolButton* ButtonManualPhotoMapping;
    QToolButton* ButtonSinglePhotoMapping;
    QToolButton* ButtonPhotoMapping;
    QToolButton* ButtonOpenPhoto;
    // The camera clock offset, the matching window and interpolation, beside the mapping buttons.
    CameraOffsetBar* PhotoMatchingBar;
    ThumbnailBrowser* ImageEnMView1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDeviceRow();
    QWidget* buildFilterRow();
    QWidget* buildLogArea();
    QWidget* buildStatisticsPanel();
    QWidget* buildPhotoBlock();
    void wireControls();
    // Track window (main_window_track.cpp).
    void wireTrackWindow();
    void chooseTrackFix(std::uint32_t row, bool withPhoto);
    void filterToTrackSpan(DateTime first, DateTime last);
    // Selects the photo of the cursor's fix in the photo panel, first showing its folder there
    // when the panel shows another and openItsFolder holds.
    void showPhotoOfCurrentFix(bool openItsFolder);

    // Runs a handler; an error that leaves it is shown in the error box and the window goes on.
    void guarded(const std::function<void()>& handler);
    void showError(const QString& message);

    // Rebuilds the tree widget from the data module's tree and selects the node it chose.
    void showJourneyTree();
    // The tree's column as wide as its widest label at its level.
    void fitTreeColumn();
    QModelIndex modelIndex(QTreeWidgetItem* item) const;
    // Folds previous away unless it leads to node, and opens node.
    void followTreeSelection(QTreeWidgetItem* node, QTreeWidgetItem* previous);
    // The tree shows the node whose view the grid shows again (after a view was not made).
    void followShownNode();
    void setFilterButtonLit(bool lit);

    // Makes the view of state and shows it, then runs shown: at once when it is small, else on
    // viewJob, the grid showing the previous view until the new one is complete.
    void changeView(const TdmKestor::FilterState& state, const std::function<void()>& shown);
    // While viewJob works, the controls that would read or change the log are off.
    void setViewWorkBusy(bool busy);

    enum class LogLoad { Replace, AtStart };
    // Loads path in format into the view as "Open file" does (on viewJob when the file is large,
    // or read through gpsbabel), shows its tree and sizes the grid's columns to it, then runs
    // loaded; without loaded, what an import skipped is told in a warning. A file that cannot be
    // read is reported; the open log stays, or at start-up none is shown.
    void openLog(const QString& path, const std::function<void()>& loaded = {},
                 LogLoad load = LogLoad::Replace, const TrackFormatChoice& format = {});
    void showLoadedLog(std::vector<TrackPoint> replaced);
    void logLoaded(const std::function<void()>& loaded);
    // The "Open file" notice: "File Loaded", and for a file of another format what its import
    // read and skipped (a warning when it skipped anything).
    void notifyFileLoaded();
    void logNotLoaded(const QString& message, LogLoad load);
    // Columns of short values (numbers, one letter) take the width of their content and title.
    void fitColumnsToContent();
    bool anyJobRunning() const;
    QString manualPort() const;
    void finishDownload(int result, const QString& error, int offset, int unit);
    void followStoreCursor(int row);

    // Photo panel and KMZ export (main_window_photos.cpp, main_window_kmz.cpp).
    void wirePhotoPanel();
    // The log is open and its view holds a fix, and no job works on the log or the photos, or
    // makes a view.
    bool photoWorkAllowed() const;
    // While a job works on the log and the photos, the grid shows nothing and the controls that
    // would read or change them are off.
    void setLogBusy(bool busy);
    void clearPhotoLabels();
    void finishPhotoMapping(const JobOutcome& outcome, const PhotoMappingRun& run,
                            std::size_t photos);
    // The mapping run in two steps (main_window_matching.cpp): the preview reads the photos'
    // capture times on the worker and matches them, writing nothing; the user checks the photos
    // to write in its table; "Write tags" then writes those as a job of its own.
    void wirePhotoMatching();
    void startMappingPreview(const QStringList& photos);
    void showMappingPreview(const std::vector<PhotoMappingResult>& plan);
    void writeChosenPhotos(std::vector<PhotoMappingResult> plan, std::size_t photos);
    // Stores the matching controls' values; a failed write is reported, the values kept.
    void savePhotoMatchingSettings(qint32 offset, qint32 maxGapMinutes, bool interpolation);
    // "Application Error": a job ended by an error.
    void showJobError(const JobOutcome& outcome);
    bool chooseViewerIfMissing();
    void finishKmzExport(const JobOutcome& outcome, const TdmKestor::KmzExportReport& report,
                         const QString& archive);
    // After an archive was written that no program opens: where it is, and its folder on request.
    void offerArchiveFolder(const QString& archive);
    // Names the photos a written archive left out, and why.
    void tellSkippedPhotos(const std::vector<KmzSkippedPhoto>& skipped);

    TdmKestor& dm_;
    TFrmParameters& parameters_;
    DialogProvider& dialogs_;
    LogTableModel* model_ = nullptr;
    BackgroundJob* downloadJob_ = nullptr;
    BackgroundJob* eraseJob_ = nullptr;
    BackgroundJob* mappingJob_ = nullptr;
    BackgroundJob* kmzJob_ = nullptr;
    ProgressPanel* progressPanel_ = nullptr;
    BackgroundJob* viewJob_ = nullptr;
    InlineLimits inlineLimits_;
    // The widget's item of each node of the data module's tree.
    std::vector<JourneyTreeItem*> treeItems_;
    MappingObserver mappingObserver_;
    std::function<void()> viewWorkObserver_;
    bool shown_ = false;
    bool followingStore_ = false;
    TrackWindow* trackWindow_ = nullptr;
    // The formats of the open dialog beyond Corvane's own; listed from the first showing on.
    GpsbabelListing gpsbabelListing_;
};

}  // namespace corvane::app
