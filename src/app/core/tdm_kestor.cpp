/*
 * Loads a track log into CDSKestor, keeps the filter state in its F fields and keeps settings in a
 * SettingsStore under "\Software\" plus the title. DataModuleCreate loads and filters the start
 * log, then creates the store and reads settings; the destructor closes it. Views change in two
 * steps: the prepare functions compute a PreparedView or PreparedLog from copies of the state,
 * with an optional progress check that can cancel by giving none, and the show functions install
 * the result into the data set and fields. The blocking entry points call prepare with no check
 * and then value(). The Save methods set the field first, then open the key and write, throwing
 * SettingsError when there is no store or a write fails.
 */
#include "tdm_kestor.h"

#include <QFileInfo>

#include "geotag/camera_offset.h"
#include "tracklog/display_suspension.h"
#include "tracklog/value_text.h"

namespace corvane::app {

namespace {

// Longer titles are cut, which also bounds the key path built from the title in readSettings.
constexpr int kMaxTitleCharacters = 255;

// Value names as stored in the settings file; a change of spelling beyond case would no longer
// find values already written.
const QString kTimeZoneName = QStringLiteral("TimeZoneDifferent");
const QString kRecordIntervalName = QStringLiteral("RecordInterval");
const QString kDaylightSavingName = QStringLiteral("DayLightSavingTime");
// The download's spelling of the same value; names are matched without regard to case.
const QString kDownloadDaylightSavingName = QStringLiteral("DaylightSavingtime");
const QString kMeasureUnitName = QStringLiteral("MesureUnit");
const QString kViewerPathName = QStringLiteral("GoogleEarthPath");
const QString kViewerAnsweredName = QStringLiteral("ViewerQuestionAnswered");
const QString kCameraOffsetName = QStringLiteral("CameraClockOffset");
const QString kMaxGapName = QStringLiteral("PhotoMaxGap");
const QString kInterpolationName = QStringLiteral("PhotoInterpolation");

}  // namespace

// The environment supplies the title, settings file, viewer candidates, working directory and
// gpsbabel program used below.
TdmKestor::TdmKestor(Environment environment) : environment_(std::move(environment)) {}

TdmKestor::~TdmKestor() {
    // DataModuleDestroy checks for the store, so calling it again after an earlier explicit call
    // does nothing.
    DataModuleDestroy();
}

QString TdmKestor::DataModuleCreate(const QString& logFile) {
    // start.file is absent both when there is nothing to load and when the asked file is missing;
    // only the error text tells the two apart.
    const StartLog start = startLog(logFile);
    QString loadError = start.error;
    if (start.file) {
        try {
            LoadNav(*start.file);
            // After a load the whole track is shown, whatever filter mode was set before.
            FFilterMode = kFilterAllTrack;
            LogFiltering();
        } catch (const std::exception& error) {
            // Errors from loading or filtering become the returned text instead of escaping, so
            // the settings below are still read.
            loadError = QString::fromUtf8(error.what());
        }
    }
    if (!loadError.isEmpty()) {
        // No log was loaded: the window shows none rather than an empty one.
        CDSKestor.close();
    }
    // Settings are read whether or not a log loaded; the returned text is empty on success.
    DataModuleCreateSettings();
    return loadError;
}

TdmKestor::StartLog TdmKestor::startLog(const QString& logFile) const {
    // A relative name is resolved against the environment's working directory before the existence
    // test.
    const QString startLog = logFile.isEmpty() ? QString::fromUtf8(kDefaultLogName) : logFile;
    if (std::filesystem::exists(resolveLogPath(startLog))) {
        return {startLog, {}};
    }
    if (!logFile.isEmpty()) {
        // The user asked for this file: its absence is news, unlike that of gps_log.nav.
        return {std::nullopt, QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                  .arg(QString::fromStdString(resolveLogPath(logFile).string()))};
    }
    // A missing default log gives neither file nor error, so start-up goes on silently with no
    // log.
    return {};
}

void TdmKestor::DataModuleCreateSettings() {
    AppTitle = environment_.appTitle.left(kMaxTitleCharacters);
    // The store exists only from here on; before this every Save method throws for want of it.
    registry_ = std::make_unique<SettingsStore>(environment_.settingsFile);
    try {
        readSettings();
        readTrackWindowSettings();
    } catch (const std::exception&) {
        // Settings failures at start-up stay silent: reading stops at the failing value and the
        // remaining settings keep their initial values.
    }
    // A stored interval of 0 or below becomes 1, e.g. a stored 0 gives RecordInterval 1.
    if (RecordInterval < 1) {
        RecordInterval = 1;
    }
    // Photo mapping never starts active after start-up.
    FPhotoMappingActive = false;
}

void TdmKestor::DataModuleDestroy() {
    if (registry_) {
        registry_->closeKey();
        registry_.reset();
    }
}

void TdmKestor::readSettings() {
    // A title "Corvane" gives the key "\Software\Corvane".
    FRegistryKey = QStringLiteral("\\Software\\") + AppTitle;
    // A missing key means a first run: defaults are written, and the viewer answer and photo
    // settings are not read at all.
    if (!registry_->keyExists(FRegistryKey)) {
        writeFirstRunSettings();
        return;
    }
    registry_->openKey(FRegistryKey, true);
    // Each stored name is paired with the field it fills; an absent value leaves the field as it
    // was, and a non-integer value throws, ending the reading as DataModuleCreateSettings
    // describes.
    for (auto [name, setting] : {std::pair{kTimeZoneName, &TimeZoneDifferent},
                                 std::pair{kRecordIntervalName, &RecordInterval},
                                 std::pair{kDaylightSavingName, &DayLightSavingTime},
                                 std::pair{kMeasureUnitName, &MesureUnit}}) {
        if (registry_->valueExists(name)) {
            *setting = registry_->readInteger(name);
        }
    }
    if (registry_->valueExists(kViewerPathName)) {
        GoogleEarthPath = registry_->readString(kViewerPathName);
    }
    if (registry_->valueExists(kViewerAnsweredName)) {
        // Any non-zero number counts as answered.
        FViewerQuestionAnswered = registry_->readInteger(kViewerAnsweredName) != 0;
    }
    readPhotoMatchingSettings();
}

void TdmKestor::readPhotoMatchingSettings() {
    if (registry_->valueExists(kCameraOffsetName)) {
        const qint32 offset = registry_->readInteger(kCameraOffsetName);
        // An offset beyond kLargestCameraOffsetSeconds either way is ignored, and the field keeps
        // its value.
        if (offset >= -kLargestCameraOffsetSeconds && offset <= kLargestCameraOffsetSeconds) {
            CameraClockOffset = offset;
        }
    }
    if (registry_->valueExists(kMaxGapName)) {
        const qint32 minutes = registry_->readInteger(kMaxGapName);
        // Zero is accepted, negative gaps and gaps above kLargestMaxGapMinutes are ignored.
        if (minutes >= 0 && minutes <= kLargestMaxGapMinutes) {
            PhotoMaxGap = minutes;
        }
    }
    if (registry_->valueExists(kInterpolationName)) {
        PhotoInterpolation = registry_->readInteger(kInterpolationName) != 0;
    }
}

void TdmKestor::writeFirstRunSettings() {
    // Memory takes the defaults even when the store cannot be written.
    TimeZoneDifferent = 0;
    RecordInterval = 1;
    MesureUnit = 0;
    DayLightSavingTime = 0;
    GoogleEarthPath = defaultViewerPath();
    // createKey throws when the store cannot be written; DataModuleCreateSettings swallows that,
    // so none of the writes below run and memory keeps the defaults above.
    registry_->createKey(FRegistryKey);
    registry_->openKey(FRegistryKey, true);
    registry_->writeInteger(kTimeZoneName, TimeZoneDifferent);
    registry_->writeInteger(kRecordIntervalName, RecordInterval);
    registry_->writeInteger(kMeasureUnitName, MesureUnit);
    registry_->writeInteger(kDaylightSavingName, DayLightSavingTime);
    // The viewer path is stored only when that program is actually present.
    if (QFileInfo::exists(GoogleEarthPath)) {
        registry_->writeString(kViewerPathName, GoogleEarthPath);
    }
}

QString TdmKestor::defaultViewerPath() const {
    // The first candidate that exists wins; when none does, the first candidate is returned
    // anyway, or the empty text for an empty list.
    for (const QString& path : environment_.viewerPaths) {
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return environment_.viewerPaths.value(0);
}

void TdmKestor::SaveDownloadSettings(qint32 daylightSavingTime, qint32 measureUnit) {
    // Fields are set before the store is checked, so memory holds the new values even when saving
    // throws.
    DayLightSavingTime = daylightSavingTime;
    MesureUnit = measureUnit;
    if (!registry_) {
        throw SettingsError(
            QStringLiteral("Failed to set data for '%1'").arg(kDownloadDaylightSavingName));
    }
    // The key is left open after this save, unlike the other Save methods.
    registry_->openKey(FRegistryKey, true);
    // The download spelling names the same stored value as kDaylightSavingName, since names match
    // without regard to case.
    registry_->writeInteger(kDownloadDaylightSavingName, DayLightSavingTime);
    registry_->writeInteger(kMeasureUnitName, MesureUnit);
}

void TdmKestor::SaveExportSettings(qint32 timeZoneDifferent, qint32 recordInterval) {
    TimeZoneDifferent = timeZoneDifferent;
    RecordInterval = recordInterval;
    if (!registry_) {
        throw SettingsError(QStringLiteral("Failed to set data for '%1'").arg(kTimeZoneName));
    }
    registry_->openKey(FRegistryKey, true);
    registry_->writeInteger(kTimeZoneName, TimeZoneDifferent);
    registry_->writeInteger(kRecordIntervalName, RecordInterval);
    registry_->closeKey();
}

void TdmKestor::SaveGoogleEarthPath(const QString& path) {
    GoogleEarthPath = path;
    writeViewerAnswer(true);
}

void TdmKestor::SaveViewerQuestionAnswered() {
    writeViewerAnswer(false);
}

void TdmKestor::SavePhotoMatchingSettings(qint32 cameraClockOffset, qint32 maxGapMinutes,
                                          bool interpolation) {
    CameraClockOffset = cameraClockOffset;
    PhotoMaxGap = maxGapMinutes;
    PhotoInterpolation = interpolation;
    if (!registry_) {
        throw SettingsError(QStringLiteral("Failed to set data for '%1'").arg(kCameraOffsetName));
    }
    registry_->openKey(FRegistryKey, true);
    registry_->writeInteger(kCameraOffsetName, CameraClockOffset);
    registry_->writeInteger(kMaxGapName, PhotoMaxGap);
    registry_->writeInteger(kInterpolationName, PhotoInterpolation ? 1 : 0);
    registry_->closeKey();
}

GeotagOptions TdmKestor::PhotoMatchingOptions() const {
    // The gap is kept in minutes and widened before multiplying, so 5 minutes gives 300 seconds
    // and a large stored value cannot overflow 32 bits.
    return {CameraClockOffset, std::int64_t{PhotoMaxGap} * 60, PhotoInterpolation,
            PhotoJpegSidecars, PhotoSidecarName};
}

void TdmKestor::writeViewerAnswer(bool withPath) {
    // Set before the store check, so the question counts as answered for this run even if saving
    // fails.
    FViewerQuestionAnswered = true;
    if (!registry_) {
        throw SettingsError(QStringLiteral("Failed to set data for '%1'")
                                .arg(withPath ? kViewerPathName : kViewerAnsweredName));
    }
    registry_->openKey(FRegistryKey, true);
    if (withPath) {
        registry_->writeString(kViewerPathName, GoogleEarthPath);
    }
    registry_->writeInteger(kViewerAnsweredName, 1);
    registry_->closeKey();
}

std::filesystem::path TdmKestor::resolveLogPath(const QString& fileName) const {
    const std::filesystem::path path(fileName.toStdString());
    // Absolute paths pass unchanged; "logs/a.nav" becomes the working directory joined with
    // logs/a.nav.
    return path.is_absolute() ? path : environment_.workingDirectory / path;
}

std::optional<TrackFile> TdmKestor::readLog(const QString& fileName,
                                            const TrackFormatChoice& format,
                                            const ProgressCheck& check) const {
    // The daylight-saving setting in memory at the time of the call is applied while the log is
    // read.
    return readTrackFile(resolveLogPath(fileName),
                         {format, DayLightSavingTime, environment_.gpsbabelProgram}, check);
}

void TdmKestor::LoadNav(const QString& fileName, const TrackFormatChoice& format) {
    // value() throws std::bad_optional_access when no file is returned, which DataModuleCreate
    // turns into its error text.
    TrackFile read = readLog(fileName, format, {}).value();
    CDSKestor.assign(std::move(read.fixes));
    FLogImport = std::move(read.import);
}

FilterCriteria TdmKestor::filterCriteria() const {
    return {FFilterMode, FSelMode, FSelJourney, FRangeStart, FRangeEnd, FSpeedLower, FSpeedUpper};
}

void TdmKestor::LogFiltering() {
    FilterRange range{FRangeStart, FRangeEnd};
    // The range fields change only when filtering reports true; otherwise they keep their values.
    if (corvane::LogFiltering(CDSKestor, filterCriteria(), MesureUnit, FStatistics, range)) {
        FRangeStart = range.start;
        FRangeEnd = range.end;
    }
}

void TdmKestor::LogFilteringWithoutStatistics() {
    FilterRange range{FRangeStart, FRangeEnd};
    if (corvane::LogFilteringWithoutStatistics(CDSKestor, filterCriteria(), range)) {
        // The statistics are reset to empty, since this path computes none.
        FStatistics = JourneyStatistics();
        FRangeStart = range.start;
        FRangeEnd = range.end;
    }
}

void TdmKestor::FilterLog(const FilterCriteria& criteria, FilterStatistics statistics) {
    FFilterMode = criteria.mode;
    FSelMode = criteria.selMode;
    FSelJourney = criteria.selJourney;
    // Range and speed bounds are taken only for a window filter; other modes keep the stored
    // bounds for a later window filter.
    if (criteria.mode == kFilterWindow) {
        FRangeStart = criteria.rangeStart;
        FRangeEnd = criteria.rangeEnd;
        FSpeedLower = criteria.speedLower;
        FSpeedUpper = criteria.speedUpper;
    }
    if (statistics == FilterStatistics::Computed) {
        LogFiltering();
    } else {
        LogFilteringWithoutStatistics();
    }
}

bool TdmKestor::windowFilterAllowed() const {
    // A closed data set, as after a failed start load, or an empty one refuses the window filter.
    return CDSKestor.isOpen() && !CDSKestor.empty();
}

bool TdmKestor::FilterByWindow(DateTime start, DateTime end, qint32 speedLower, qint32 speedUpper) {
    if (!windowFilterAllowed()) {
        return false;
    }
    // Blocking path: prepared with no progress check, so value() always finds a view unless
    // preparing fails otherwise.
    showView(prepareView(windowState(start, end, speedLower, speedUpper)).value());
    return true;
}

void TdmKestor::ShowLandmarks() {
    showView(prepareView(landmarksState()).value());
}

std::optional<TdmKestor::NodeId> TdmKestor::OpenLogFile(const QString& fileName,
                                                        const TrackFormatChoice& format) {
    // The log it replaces goes with this scope.
    const std::vector<TrackPoint> replaced = showLog(prepareLog(fileName, format).value());
    // The node selected while showing the log, or none when the tree selected nothing.
    return FSelectedNode;
}

FilterCriteria TdmKestor::FilterState::criteria() const {
    return {filterMode, selMode, selJourney, rangeStart, rangeEnd, speedLower, speedUpper};
}

TdmKestor::FilterState TdmKestor::filterState() const {
    // A snapshot of the fields; the prepare functions change copies of it, so preparing never
    // alters the module.
    return {FFilterMode, FSelMode,    FSelJourney,         FRangeStart,  FRangeEnd,
            FSpeedLower, FSpeedUpper, FFilterButtonActive, FSelectedNode};
}

namespace {

TdmKestor::FilterState stateOfNode(const JourneyTree& tree, TdmKestor::NodeId node,
                                   TdmKestor::FilterState state) {
    // The filter button goes off because a tree choice replaces a window filter; selMode and
    // selJourney change only when the selection supplies them.
    const TreeSelection selection = treeSelection(tree, node);
    state.filterButtonActive = false;
    state.filterMode = selection.filterMode;
    if (selection.selMode) {
        state.selMode = *selection.selMode;
    }
    if (selection.selJourney) {
        state.selJourney = *selection.selJourney;
    }
    state.selectedNode = node;
    return state;
}

std::optional<TdmKestor::PreparedView> prepareViewOf(std::span<const TrackPoint> fixes,
                                                     const JourneyRuns& runs,
                                                     const TdmKestor::FilterState& state, int unit,
                                                     const ProgressCheck& check) {
    // One count for both passes: the fixes judged, then those measured, scaled to the judged.
    const std::size_t judged = candidateCount(fixes, runs, state.criteria());
    // Both passes report on one scale of 0 to 2 × judged: with judged 1000, the measuring pass at
    // 50 of 200 reports check(1250, 2000); a total of 0 reports just the offset.
    const auto stage = [&check, judged](std::size_t offset, std::size_t done, std::size_t total) {
        return check(offset + (total == 0 ? 0 : done * judged / total), 2 * judged);
    };
    // With no caller check an empty ProgressCheck is passed on, so neither pass reports.
    std::optional<FilteredView> view =
        selectFixes(fixes, runs, state.criteria(),
                    check ? ProgressCheck([&](std::size_t done, std::size_t total) {
                        return stage(0, done, total);
                    })
                          : ProgressCheck());
    // No view means the check cancelled; the statistics pass is then skipped.
    if (!view) {
        return std::nullopt;
    }
    std::optional<JourneyStatistics> statistics =
        measureFixes(fixes, view->rows, unit,
                     check ? ProgressCheck([&](std::size_t done, std::size_t total) {
                         return stage(judged, done, total);
                     })
                           : ProgressCheck());
    if (!statistics) {
        return std::nullopt;
    }
    return TdmKestor::PreparedView{state, std::move(*view), std::move(*statistics)};
}

}  // namespace

TdmKestor::FilterState TdmKestor::nodeState(NodeId node) const {
    return stateOfNode(FTree, node, filterState());
}

TdmKestor::FilterState TdmKestor::windowState(DateTime start, DateTime end, qint32 speedLower,
                                              qint32 speedUpper) const {
    FilterState state = filterState();
    state.rangeStart = start;
    state.rangeEnd = end;
    state.speedLower = speedLower;
    state.speedUpper = speedUpper;
    // Window mode turns the filter button on, which lets clickReturnsToNode send a tree click back
    // to the selected node.
    state.filterMode = kFilterWindow;
    state.filterButtonActive = true;
    return state;
}

TdmKestor::FilterState TdmKestor::landmarksState() const {
    FilterState state = filterState();
    state.filterMode = kFilterLandmarks;
    state.filterButtonActive = false;
    return state;
}

bool TdmKestor::clickReturnsToNode() const {
    // A return to the node also needs a remembered node, since TreeView1Click dereferences it.
    return (FFilterMode == kFilterLandmarks || FFilterButtonActive) && FSelectedNode;
}

std::size_t TdmKestor::viewWork(const FilterState& state) const {
    // The same count prepareViewOf uses for its first pass, i.e. half of the total it reports.
    return candidateCount(CDSKestor.allFixes(), CDSKestor.runs(), state.criteria());
}

std::optional<TdmKestor::PreparedView> TdmKestor::prepareView(const FilterState& state,
                                                              const ProgressCheck& check) const {
    return prepareViewOf(CDSKestor.allFixes(), CDSKestor.runs(), state, MesureUnit, check);
}

void TdmKestor::showView(PreparedView prepared) {
    const FilterState& state = prepared.state;
    FFilterMode = state.filterMode;
    FSelMode = state.selMode;
    FSelJourney = state.selJourney;
    FSpeedLower = state.speedLower;
    FSpeedUpper = state.speedUpper;
    FFilterButtonActive = state.filterButtonActive;
    FSelectedNode = state.selectedNode;
    FStatistics = std::move(prepared.statistics);
    FilterRange range{state.rangeStart, state.rangeEnd};
    // showFilteredView may adjust the range passed to it, so the range fields are written only
    // afterwards.
    showFilteredView(CDSKestor, std::move(prepared.view), state.criteria(), range);
    FRangeStart = range.start;
    FRangeEnd = range.end;
}

std::optional<TdmKestor::PreparedLog> TdmKestor::prepareLog(const QString& fileName,
                                                            const TrackFormatChoice& format,
                                                            const ProgressCheck& check) const {
    // Reading a NAV log tells nothing of its progress: the count starts once the fixes are in.
    if (check && !check(0, 0)) {
        return std::nullopt;
    }
    std::optional<TrackFile> read = readLog(fileName, format, check);
    if (!read) {
        return std::nullopt;
    }
    PreparedLog prepared;
    prepared.import = std::move(read->import);
    prepared.log = orderLog(std::move(read->fixes));
    // The current fields with mode all track; the module itself changes only in showLog.
    prepared.state = filterState();
    prepared.state.filterMode = kFilterAllTrack;
    const std::span<const TrackPoint> fixes = prepared.log.fixes;
    std::optional<FilteredView> view =
        selectFixes(fixes, prepared.log.runs, prepared.state.criteria(), check);
    if (!view) {
        return std::nullopt;
    }
    prepared.view = std::move(*view);
    BuiltJourneyTree built = corvane::CreateDBTree(fixes, prepared.view.rows);
    prepared.tree = std::move(built.tree);
    if (!built.selected) {
        // Nothing is selected: the module keeps the statistics of all track fixes, a view of
        // fewer than two fixes.
        prepared.statistics = measureFixes(fixes, prepared.view.rows, MesureUnit);
        return prepared;
    }
    FilterState state = prepared.state;
    // The selection is judged over the new log's first to last time, falling back to the current
    // range when the view has no times.
    state.rangeStart = prepared.view.firstTime.value_or(state.rangeStart);
    state.rangeEnd = prepared.view.lastTime.value_or(state.rangeEnd);
    // The selection uses the same check, so cancelling it drops the whole prepared log.
    prepared.selection =
        prepareViewOf(fixes, prepared.log.runs, stateOfNode(prepared.tree, *built.selected, state),
                      MesureUnit, check);
    if (!prepared.selection) {
        return std::nullopt;
    }
    return prepared;
}

std::vector<TrackPoint> TdmKestor::showLog(PreparedLog prepared) {
    // One notice of the new view for the grid, however many steps it takes here.
    const DisplaySuspension suspension(CDSKestor);
    const FilterCriteria allTrack = prepared.state.criteria();
    FFilterMode = kFilterAllTrack;
    FilterRange range{FRangeStart, FRangeEnd};
    FilteredView view = std::move(prepared.view);
    // The range follows the new view's times; a view without times keeps the previous range.
    if (view.firstTime) {
        range.start = *view.firstTime;
    }
    if (view.lastTime) {
        range.end = *view.lastTime;
    }
    FRangeStart = range.start;
    FRangeEnd = range.end;
    // The filter passed along captures a copy of the all-track criteria.
    OrderedLog replaced = CDSKestor.replace(
        std::move(prepared.log), std::move(view.rows),
        [allTrack](const TrackPoint& fix) { return CDSKestorFilterRecord(allTrack, fix); });
    if (prepared.statistics) {
        FStatistics = std::move(*prepared.statistics);
    }
    FTree = std::move(prepared.tree);
    FLogImport = std::move(prepared.import);
    // Cleared so that a log without a selection shows no node; showView below sets it again when
    // there is one.
    FSelectedNode.reset();
    if (prepared.selection) {
        showView(std::move(*prepared.selection));
    }
    // Moves to the first row once the view is in place.
    CDSKestor.first();
    // The old log's fixes go back to the caller instead of being freed here.
    return std::move(replaced.fixes);
}

std::array<PanelLine, 7> TdmKestor::ShowParameters() const {
    return statisticsPanelLines(FStatistics, MesureUnit);
}

std::optional<TdmKestor::NodeId> TdmKestor::CreateDBTree() {
    const DisplaySuspension suspension(CDSKestor);
    // Rebuilds the tree from the data set as it stands, not from a prepared log.
    BuiltJourneyTree built = corvane::CreateDBTree(CDSKestor);
    FTree = std::move(built.tree);
    FSelectedNode.reset();
    if (built.selected) {
        // TreeView1Change shows the node's view and sets FSelectedNode, which is then returned.
        TreeView1Change(*built.selected);
    }
    CDSKestor.first();
    return FSelectedNode;
}

void TdmKestor::TreeView1Change(NodeId node) {
    showView(prepareView(nodeState(node)).value());
}

bool TdmKestor::TreeView1Click() {
    if (!clickReturnsToNode()) {
        return false;
    }
    TreeView1Change(*FSelectedNode);
    return true;
}

std::optional<int> TdmKestor::TreeView1GetImageIndex(NodeId node) const {
    // Only first-level nodes get a picture: their text must parse as 0 to 3, so "2" gives picture
    // 2, while "7" or "x" give none.
    if (!CDSKestor.isOpen() || CDSKestor.empty() || FTree.level(node) != 1) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> kind = parseLogInteger(FTree.node(node).text);
    if (!kind || *kind < 0 || *kind > 3) {
        return std::nullopt;
    }
    return *kind;
}

// ---- Track window -----------------------------------------------------------------------------

namespace {

const QString kTileUrlTemplateName = QStringLiteral("TileUrlTemplate");
const QString kTrackWindowGeometryName = QStringLiteral("TrackWindowGeometry");

}  // namespace

void TdmKestor::readTrackWindowSettings() {
    // No openKey here: it relies on readSettings or writeFirstRunSettings leaving FRegistryKey
    // current, and a non-string value throws like the integer reads.
    for (auto [name, setting] : {std::pair{kTileUrlTemplateName, &TileUrlTemplate},
                                 std::pair{kTrackWindowGeometryName, &TrackWindowGeometry}}) {
        if (registry_->valueExists(name)) {
            *setting = registry_->readString(name);
        }
    }
}

void TdmKestor::SaveTileUrlTemplate(const QString& urlTemplate) {
    TileUrlTemplate = urlTemplate;
    saveString(kTileUrlTemplateName, TileUrlTemplate);
}

void TdmKestor::SaveTrackWindowGeometry(const QString& geometry) {
    TrackWindowGeometry = geometry;
    saveString(kTrackWindowGeometryName, TrackWindowGeometry);
}

// Shared by the track window's Save methods; the key is closed again after the write.
void TdmKestor::saveString(const QString& name, const QString& value) {
    if (!registry_) {
        throw SettingsError(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
    registry_->openKey(FRegistryKey, true);
    registry_->writeString(name, value);
    registry_->closeKey();
}

}  // namespace corvane::app
