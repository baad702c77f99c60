#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "export/kmz_export.h"
#include "geotag/fix_choice.h"
#include "geotag/geotag_options.h"
#include "geotag/mapping_run.h"
#include "import/track_import.h"
#include "settings_store.h"
#include "track_file_reading.h"
#include "tracklog/date_time.h"
#include "tracklog/journey_statistics.h"
#include "tracklog/journey_tree.h"
#include "tracklog/log_filter.h"
#include "tracklog/log_store.h"
#include "tracklog/statistics_panel.h"

namespace corvane::app {

// The data module: owns the log, the settings, the filter and statistics state and the journey
// tree, and offers every operation the main window and the batch tool call. It never shows a
// window: failures are thrown (or returned where the caller must carry on), and the window turns
// them into its message boxes. All of it runs on the thread that owns it, except where a method
// says otherwise.
class TdmKestor {
public:
    using NodeId = JourneyTree::NodeId;

    // What the module needs to know about the process it runs in.
    struct Environment {
        QString appTitle = QStringLiteral("Corvane");
        // The working directory captured once at start-up; relative log names resolve against it.
        std::filesystem::path workingDirectory;
        // SettingsStore::defaultFilePath() in the application.
        QString settingsFile;
        // Where the viewer is looked for, in order; only tested for existence.
        QStringList viewerPaths = {QStringLiteral("/opt/google/earth/pro/google-earth-pro"),
                                   QStringLiteral("/usr/bin/google-earth-pro")};
        // The program that reads the track formats of its own and lists them; looked up in PATH
        // when it names no folder.
        std::string gpsbabelProgram = "gpsbabel";
    };

    // The log the device library writes and start-up loads.
    static constexpr const char* kDefaultLogName = "gps_log.nav";
    // The notice the window shows after OpenLogFile.
    static constexpr const char* kFileLoadedMessage = "File Loaded";
    static constexpr const char* kFileLoadedCaption = "File Operation";

    explicit TdmKestor(Environment environment);
    ~TdmKestor();
    TdmKestor(const TdmKestor&) = delete;
    TdmKestor& operator=(const TdmKestor&) = delete;

    const Environment& environment() const { return environment_; }

    // ---- Start and end --------------------------------------------------------------------------

    // Loads the start-up log and filters it, sets AppTitle and reads the settings (writing the
    // defaults on the first run). Settings failures are swallowed. The start-up log is logFile, a
    // file named on the command line, which must exist; without one it is gps_log.nav of the
    // start-up directory when that exists. A failed load does not stop the rest: its message is
    // returned for the window to show; empty when the load succeeded or there was no log.
    QString DataModuleCreate(const QString& logFile = {});

    // The two halves of DataModuleCreate, for a window that loads a large log on a worker.
    struct StartLog {
        // The log to load, if any.
        std::optional<QString> file;
        // Why the log named on the command line cannot be loaded; empty when nothing is wrong.
        QString error;
    };
    // Which log DataModuleCreate(logFile) loads.
    StartLog startLog(const QString& logFile) const;
    // Everything DataModuleCreate does besides the log: AppTitle and the settings.
    void DataModuleCreateSettings();
    // Closes the settings key; runs from the destructor as well.
    void DataModuleDestroy();

    // ---- Settings ------------------------------------------------------------------------------

    qint32 TimeZoneDifferent = 0;
    // At least 1 after DataModuleCreate: the exports divide by it.
    qint32 RecordInterval = 0;
    qint32 DayLightSavingTime = 0;
    // 0 metric, 1 imperial: the distance unit of the statistics and the panel's words.
    qint32 MesureUnit = 0;
    QString GoogleEarthPath;
    // The user has answered the viewer question ("First Time Initialization"), choosing a program
    // or not: it is asked once, not at every export.
    bool FViewerQuestionAnswered = false;
    // The application title, at most 255 characters: default name of exported documents.
    QString AppTitle;
    // "\Software\" followed by AppTitle.
    QString FRegistryKey;

    // The photo panel's matching controls, kept between runs: the camera's clock offset in seconds
    // (added to every capture time; see parseCameraOffset), the matching window in minutes and
    // whether the position written is interpolated between the fixes around a photo. Values
    // stored out of range are not read.
    qint32 CameraClockOffset = 0;
    qint32 PhotoMaxGap = kPhotoWindowSeconds / 60;
    bool PhotoInterpolation = false;
    // Where the tags of JPEGs go and how sidecars are named: the batch tool's choice, not kept.
    bool PhotoJpegSidecars = false;
    SidecarName PhotoSidecarName = SidecarName::WithExtension;

    // How photos are matched and tagged, from the values above.
    GeotagOptions PhotoMatchingOptions() const;

    // The store, from DataModuleCreate to DataModuleDestroy; null outside.
    SettingsStore* FRegistry() const { return registry_.get(); }

    // The later writers: each sets the in-memory values first, then writes them through FRegistry,
    // throwing SettingsError ("Failed to set data for '%s'") on failure so the
    // caller can report it and carry on.
    // After a successful download; leaves the key open.
    void SaveDownloadSettings(qint32 daylightSavingTime, qint32 measureUnit);
    // At the start of a KMZ export; closes the key.
    void SaveExportSettings(qint32 timeZoneDifferent, qint32 recordInterval);
    // When the user picks the viewer: stores it, and that the viewer question is answered;
    // closes the key.
    void SaveGoogleEarthPath(const QString& path);
    // When the user closes the viewer question without picking one: stores that it is answered;
    // closes the key.
    void SaveViewerQuestionAnswered();
    // When the user changes the photo matching controls; closes the key.
    void SavePhotoMatchingSettings(qint32 cameraClockOffset, qint32 maxGapMinutes,
                                   bool interpolation);

    // ---- Log store -----------------------------------------------------------------------------

    LogStore CDSKestor;

    // A log name as the program means it: relative names lie in the start-up directory.
    std::filesystem::path resolveLogPath(const QString& fileName) const;
    // Replaces the log with the fixes of fileName, read in format (by default the one its content,
    // then its extension, shows); a missing NAV file gives an empty, open log. A file of another
    // format than NAV gets DayLightSavingTime added to its UTC times, as a download does, so
    // that photos match it on the same clock. The file is read in full before anything is
    // discarded: the reader's LogReadError (a TrackImportError for other formats) leaves the log
    // that was open (or the closed store) as it was, and FLogImport with it.
    void LoadNav(const QString& fileName, const TrackFormatChoice& format = {});
    // What the import of the log shown found (counts, and the problems it skipped past, for the
    // user to hear of; see describeImport); none when the log came from a NAV file. Its fixes are
    // in CDSKestor.
    std::optional<ImportedLog> FLogImport;

    // ---- Filter --------------------------------------------------------------------------------

    qint32 FFilterMode = kFilterAllTrack;
    qint32 FSelMode = 0;
    qint32 FSelJourney = 0;
    DateTime FRangeStart;
    DateTime FRangeEnd;
    qint32 FSpeedLower = 0;
    qint32 FSpeedUpper = 0;
    // True while the view shows a window applied by the "Filtering" button.
    bool FFilterButtonActive = false;

    FilterCriteria filterCriteria() const;
    // Whether a filtering works out the panel's statistics: callers that never show them skip it.
    enum class FilterStatistics { Computed, Skipped };
    // Sets the filter state to criteria (the window's times and speeds only for the window's
    // mode) and filters, with or without the statistics: a whole filter in one call.
    void FilterLog(const FilterCriteria& criteria, FilterStatistics statistics);
    // Resets the statistics, re-applies the filter state, records the view's time range and
    // rounds the distance. Does nothing when the log is closed.
    void LogFiltering();
    // The same filtering without working out the statistics, for callers that never show them;
    // FStatistics returns to its reset state rather than describe another view.
    void LogFilteringWithoutStatistics();
    // The "Filtering" button: the window of times and speeds, both ends included. Returns false
    // (nothing changed) when the log is closed or the view is empty; the window then does
    // nothing either. Otherwise the window shows the statistics and the new range.
    bool FilterByWindow(DateTime start, DateTime end, qint32 speedLower, qint32 speedUpper);
    // Whether FilterByWindow would filter: the log is open and its view holds a fix.
    bool windowFilterAllowed() const;
    // The "POI" button: the landmarks. The panel keeps its previous values.
    void ShowLandmarks();
    // Loads a log (the "Open file" button, and the reload after a download) as LoadNav does,
    // filters it to all track fixes and rebuilds the tree. Returns the node the tree selected, if
    // any. Throws the reader's error; then nothing else happens: the open log, its view and tree
    // stay.
    std::optional<NodeId> OpenLogFile(const QString& fileName,
                                      const TrackFormatChoice& format = {});

    // ---- Views and logs prepared off the UI thread ---------------------------------------------
    // Each change of the view is made in two steps: preparing reads the log, the settings and the
    // filter state only, so it may run on a worker while nothing changes them; showing swaps the
    // result in at once. The operations above are both steps in a row.

    // The filter state a view is made for, and what the module records once it is shown.
    struct FilterState {
        qint32 filterMode = kFilterAllTrack;
        qint32 selMode = 0;
        qint32 selJourney = 0;
        DateTime rangeStart;
        DateTime rangeEnd;
        qint32 speedLower = 0;
        qint32 speedUpper = 0;
        bool filterButtonActive = false;
        std::optional<NodeId> selectedNode;

        FilterCriteria criteria() const;
    };
    FilterState filterState() const;
    // The states TreeView1Change, FilterByWindow and ShowLandmarks show. nodeState throws when
    // the node's text is not the number its level needs.
    FilterState nodeState(NodeId node) const;
    FilterState windowState(DateTime start, DateTime end, qint32 speedLower,
                            qint32 speedUpper) const;
    FilterState landmarksState() const;
    // Whether a click on the tree returns to the selected node (see TreeView1Click).
    bool clickReturnsToNode() const;
    // How many fixes preparing the view of state looks at: a measure of its cost.
    std::size_t viewWork(const FilterState& state) const;

    struct PreparedView {
        FilterState state;
        FilteredView view;
        JourneyStatistics statistics;
    };
    // The view of state with its statistics; none when check stopped the work.
    std::optional<PreparedView> prepareView(const FilterState& state,
                                            const ProgressCheck& check = {}) const;
    void showView(PreparedView prepared);

    struct PreparedLog {
        OrderedLog log;
        // The view of all track fixes, and its statistics when no node is selected.
        FilterState state;
        FilteredView view;
        std::optional<JourneyStatistics> statistics;
        JourneyTree tree;
        // The view of the node the tree selects.
        std::optional<PreparedView> selection;
        // What the import found; none for a NAV log.
        std::optional<ImportedLog> import;
    };
    // Reads fileName and prepares what OpenLogFile shows; throws the reader's error. None when
    // check stopped the work. check hears first of the bytes an import has read (a NAV log's
    // reading tells nothing), then of the fixes judged.
    std::optional<PreparedLog> prepareLog(const QString& fileName,
                                          const TrackFormatChoice& format = {},
                                          const ProgressCheck& check = {}) const;
    // Shows prepared as OpenLogFile does. Returns the fixes it replaced, so that the caller can
    // free them where that keeps no one waiting.
    [[nodiscard]] std::vector<TrackPoint> showLog(PreparedLog prepared);

    // ---- Statistics ----------------------------------------------------------------------------

    JourneyStatistics FStatistics;
    // The seven panel lines in the words of MesureUnit.
    std::array<PanelLine, 7> ShowParameters() const;

    // ---- Journey tree --------------------------------------------------------------------------

    JourneyTree FTree;
    // The node whose group the filter last showed through the tree; none after a build that
    // selected nothing.
    std::optional<NodeId> FSelectedNode;

    // Rebuilds FTree from the view and selects the first journey (which filters to it) when the
    // view holds two or more fixes. Returns the selected node; the cursor ends on the first fix.
    std::optional<NodeId> CreateDBTree();
    // The selection moved to node: sets the filter by the node's level and re-applies it.
    void TreeView1Change(NodeId node);
    // A click on the tree returns from the landmarks or a button window to the selected node's
    // group. Returns whether it did (the window then shows the statistics).
    bool TreeView1Click();
    // The picture a level-1 node shows when not selected (its kind 0 to 3); none to keep the
    // default picture.
    std::optional<int> TreeView1GetImageIndex(NodeId node) const;

    // ---- Photo mapping -------------------------------------------------------------------------

    // Set while a mapping run works on the log.
    std::atomic<bool> FPhotoMappingActive{false};

    // Photo paths are full paths (tdm_kestor_photos.cpp). Whether a fix of the view holds the
    // photo's file name, case ignored; the cursor moves there.
    bool IsFileExistInDB(const QString& path);
    // Tags the photo with the position of the fix its capture time chooses and records it there.
    // A write error propagates and nothing is recorded.
    FixChoice AddPicturePath(const QString& path, DateTime captureTime);
    // Records the photo at the cursor's fix and tags it (a RAW photo in its sidecar); false when
    // it has no EXIF to tag.
    bool AddPicturePathManually(const QString& path);
    void DeleteSingleMapping();
    // Clears the records of the view's fixes only.
    void DeleteAllMapping();
    // Moves the cursor to the fix logged at time, if any.
    void FindPictureInDB(DateTime time);
    // The automatic run (on the worker): goes on while FPhotoMappingActive holds, and clears it
    // when it ends, however it ends. onResult hears of each photo as soon as it is decided.
    PhotoMappingRun PhotoGPSMapping(const QStringList& photos, const MappingProgress& progress,
                                    const PhotoResultListener& onResult = {});
    // The selected photo alone, on the caller's thread.
    PhotoMappingResult PhotoGPSMappingSingle(const QString& path);
    // The preview (on the worker): reads the photos' capture times, several at once, and decides
    // each as the automatic run would once the view's mappings are cleared, writing and recording
    // nothing and leaving the cursor alone. Goes on while FPhotoMappingActive holds, and clears it
    // when it ends; none when it was cancelled.
    std::optional<std::vector<PhotoMappingResult>> PlanPhotoGPSMapping(
        const QStringList& photos, const MappingProgress& progress);
    // "Write tags" (on the worker): writes the tags of the mapped photos of a plan and records
    // each at its fix, in the plan's order, after the caller has cleared the view's mappings. Goes
    // on while FPhotoMappingActive holds, and clears it when it ends.
    PhotoMappingRun WritePlannedPhotoGPSMapping(const std::vector<PhotoMappingResult>& plan,
                                                const MappingProgress& progress,
                                                const PhotoResultListener& onResult = {});
    // "Synchronise from a photo": the photo and the cursor's fix belong together, so the offset
    // becomes the fix's time less the photo's capture time, and is stored. Returns the offset.
    // Throws PhotoReadError or InvalidCaptureTimeError when the photo gives no capture time,
    // CameraOffsetError when the two lie too far apart (the offset then stays as it was), and
    // SettingsError when it cannot be stored (it is kept in memory all the same).
    qint32 SynchroniseCameraClock(const QString& photo);

    // ---- Export --------------------------------------------------------------------------------

    // "Save file": writes the view in the format of the save dialog's filter index (1 NAV, 2 CSV,
    // 3 GPX, 4 NMEA, 5 KML) to fileName plus the format's extension, appended unless the name
    // ends with it already, and returns the path written. An index outside 1 to 5 writes nothing
    // and returns an empty path. Throws, naming the file, when it cannot be written; an existing
    // file then keeps its content.
    std::filesystem::path ExportToFile(int formatIndex, const QString& fileName);
    // The path ExportToFile would write for the same arguments (empty for an index outside 1 to
    // 5), to ask before a file is replaced.
    static std::filesystem::path ExportFileName(int formatIndex, const QString& fileName);
    // The save dialog's filter list, whose 1-based positions are ExportToFile's format indices.
    static QString ExportFilter();

    // The archive of the last KMZ export: its folder with a trailing separator, and its file name.
    QString FKMZFolder;
    QString FKMZFileName;
    // Records of the view visited by the running KMZ export, plus one.
    std::atomic<qint32> FKMZProgress{0};
    // Set (from any thread) to stop the running KMZ export before its next record; the export
    // clears it when it ends, however it ends.
    std::atomic<bool> FKMZCancel{false};

    // What "Convert to KMZ" writes: the archive, named as it will be written, and the name of the
    // document inside.
    struct KmzRequest {
        QString archive;
        QString documentName;
    };
    // The archive written for a name chosen in the archive dialog: ".kmz" appended when missing.
    static QString KmzArchiveName(const QString& fileName);

    struct KmzExportReport {
        KmzExportResult result;
        // Why storing RecordInterval and TimeZoneDifferent failed; the export went on regardless.
        QString settingsError;
    };
    // "Convert to KMZ", on the worker: stores RecordInterval and TimeZoneDifferent, then writes the
    // view with its photos as request asks. progress hears the records visited out of the view's.
    KmzExportReport ExportToKMZ(const KmzRequest& request, const MappingProgress& progress = {});

    // ---- Track window --------------------------------------------------------------------------

    // Where the track window's map tiles come from: an http(s) address with {z}, {x} and {y}, or
    // "none" for a plain background. Read when stored; the first run does not store it.
    static constexpr const char* kDefaultTileUrlTemplate =
        "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    QString TileUrlTemplate = QString::fromLatin1(kDefaultTileUrlTemplate);
    // The track window's place and size (QWidget::saveGeometry in base64); empty until it was
    // shown once.
    QString TrackWindowGeometry;
    // When the user chooses another tile source, and when the track window hides; each sets the
    // value in memory, then stores it and closes the key (SettingsError on failure).
    void SaveTileUrlTemplate(const QString& urlTemplate);
    void SaveTrackWindowGeometry(const QString& geometry);

private:
    // Reads a log file as LoadNav and prepareLog do.
    std::optional<TrackFile> readLog(const QString& fileName, const TrackFormatChoice& format,
                                     const ProgressCheck& check) const;
    void readSettings();
    void readPhotoMatchingSettings();
    void writeFirstRunSettings();
    // Writes the viewer path (when withPath) and the answered question, then closes the key.
    void writeViewerAnswer(bool withPath);
    QString defaultViewerPath() const;

    Environment environment_;
    std::unique_ptr<SettingsStore> registry_;

    // After the other settings: a stored value of the wrong type stops the reading there.
    void readTrackWindowSettings();
    void saveString(const QString& name, const QString& value);
};

}  // namespace corvane::app
