#include "tdm_kestor.h"

#include <QFileInfo>

#include "geotag/camera_offset.h"
#include "tracklog/display_suspension.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane::app {

namespace {

constexpr int kMaxTitleCharacters = 255;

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

TdmKestor::TdmKestor(Environment environment) : environment_(std::move(environment)) {}

TdmKestor::~TdmKestor() {
    DataModuleDestroy();
}

QString TdmKestor::DataModuleCreate(const QString& logFile) {
    QString loadError;
    const QString startLog = logFile.isEmpty() ? QString::fromUtf8(kDefaultLogName) : logFile;
    if (std::filesystem::exists(resolveLogPath(startLog))) {
        try {
            LoadNav(startLog);
            FFilterMode = kFilterAllTrack;
            LogFiltering();
        } catch (const std::exception& error) {
            loadError = QString::fromUtf8(error.what());
        }
    } else if (!logFile.isEmpty()) {
        // The user asked for this file: its absence is news, unlike that of gps_log.nav.
        loadError = QStringLiteral("Cannot open file \"%1\". No such file or directory")
                        .arg(QString::fromStdString(resolveLogPath(logFile).string()));
    }
    if (!loadError.isEmpty()) {
        // No log was loaded: the window shows none rather than an empty one.
        CDSKestor.close();
    }
    AppTitle = environment_.appTitle.left(kMaxTitleCharacters);
    registry_ = std::make_unique<SettingsStore>(environment_.settingsFile);
    try {
        readSettings();
        readTrackWindowSettings();
    } catch (const std::exception&) {
        // Settings failures at start-up stay silent: reading stops at the failing value and the
        // remaining settings keep their initial values.
    }
    if (RecordInterval < 1) {
        RecordInterval = 1;
    }
    FPhotoMappingActive = false;
    return loadError;
}

void TdmKestor::DataModuleDestroy() {
    if (registry_) {
        registry_->closeKey();
        registry_.reset();
    }
}

void TdmKestor::readSettings() {
    FRegistryKey = QStringLiteral("\\Software\\") + AppTitle;
    if (!registry_->keyExists(FRegistryKey)) {
        writeFirstRunSettings();
        return;
    }
    registry_->openKey(FRegistryKey, true);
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
        FViewerQuestionAnswered = registry_->readInteger(kViewerAnsweredName) != 0;
    }
    readPhotoMatchingSettings();
}

void TdmKestor::readPhotoMatchingSettings() {
    if (registry_->valueExists(kCameraOffsetName)) {
        const qint32 offset = registry_->readInteger(kCameraOffsetName);
        if (offset >= -kLargestCameraOffsetSeconds && offset <= kLargestCameraOffsetSeconds) {
            CameraClockOffset = offset;
        }
    }
    if (registry_->valueExists(kMaxGapName)) {
        const qint32 minutes = registry_->readInteger(kMaxGapName);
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
    registry_->createKey(FRegistryKey);
    registry_->openKey(FRegistryKey, true);
    registry_->writeInteger(kTimeZoneName, TimeZoneDifferent);
    registry_->writeInteger(kRecordIntervalName, RecordInterval);
    registry_->writeInteger(kMeasureUnitName, MesureUnit);
    registry_->writeInteger(kDaylightSavingName, DayLightSavingTime);
    if (QFileInfo::exists(GoogleEarthPath)) {
        registry_->writeString(kViewerPathName, GoogleEarthPath);
    }
}

QString TdmKestor::defaultViewerPath() const {
    for (const QString& path : environment_.viewerPaths) {
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return environment_.viewerPaths.value(0);
}

void TdmKestor::SaveDownloadSettings(qint32 daylightSavingTime, qint32 measureUnit) {
    DayLightSavingTime = daylightSavingTime;
    MesureUnit = measureUnit;
    if (!registry_) {
        throw SettingsError(
            QStringLiteral("Failed to set data for '%1'").arg(kDownloadDaylightSavingName));
    }
    registry_->openKey(FRegistryKey, true);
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
    return {CameraClockOffset, std::int64_t{PhotoMaxGap} * 60, PhotoInterpolation,
            PhotoJpegSidecars, PhotoSidecarName};
}

void TdmKestor::writeViewerAnswer(bool withPath) {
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
    return path.is_absolute() ? path : environment_.workingDirectory / path;
}

void TdmKestor::LoadNav(const QString& fileName) {
    CDSKestor.assign(readLogFile(resolveLogPath(fileName)));
}

FilterCriteria TdmKestor::filterCriteria() const {
    return {FFilterMode, FSelMode, FSelJourney, FRangeStart, FRangeEnd, FSpeedLower, FSpeedUpper};
}

void TdmKestor::LogFiltering() {
    FilterRange range{FRangeStart, FRangeEnd};
    if (corvane::LogFiltering(CDSKestor, filterCriteria(), MesureUnit, FStatistics, range)) {
        FRangeStart = range.start;
        FRangeEnd = range.end;
    }
}

void TdmKestor::LogFilteringWithoutStatistics() {
    FilterRange range{FRangeStart, FRangeEnd};
    if (corvane::LogFilteringWithoutStatistics(CDSKestor, filterCriteria(), range)) {
        FStatistics = JourneyStatistics();
        FRangeStart = range.start;
        FRangeEnd = range.end;
    }
}

bool TdmKestor::FilterByWindow(DateTime start, DateTime end, qint32 speedLower, qint32 speedUpper) {
    if (!CDSKestor.isOpen() || CDSKestor.empty()) {
        return false;
    }
    FRangeStart = start;
    FRangeEnd = end;
    FSpeedLower = speedLower;
    FSpeedUpper = speedUpper;
    FFilterMode = kFilterWindow;
    LogFiltering();
    FFilterButtonActive = true;
    return true;
}

void TdmKestor::ShowLandmarks() {
    FFilterMode = kFilterLandmarks;
    LogFiltering();
    FFilterButtonActive = false;
}

std::optional<TdmKestor::NodeId> TdmKestor::OpenLogFile(const QString& fileName) {
    LoadNav(fileName);
    FFilterMode = kFilterAllTrack;
    LogFiltering();
    return CreateDBTree();
}

std::array<PanelLine, 7> TdmKestor::ShowParameters() const {
    return statisticsPanelLines(FStatistics, MesureUnit);
}

std::optional<TdmKestor::NodeId> TdmKestor::CreateDBTree() {
    const DisplaySuspension suspension(CDSKestor);
    BuiltJourneyTree built = corvane::CreateDBTree(CDSKestor);
    FTree = std::move(built.tree);
    FSelectedNode.reset();
    if (built.selected) {
        TreeView1Change(*built.selected);
    }
    CDSKestor.first();
    return FSelectedNode;
}

void TdmKestor::TreeView1Change(NodeId node) {
    const TreeSelection selection = treeSelection(FTree, node);
    FFilterButtonActive = false;
    FFilterMode = selection.filterMode;
    if (selection.selMode) {
        FSelMode = *selection.selMode;
    }
    if (selection.selJourney) {
        FSelJourney = *selection.selJourney;
    }
    FSelectedNode = node;
    LogFiltering();
}

bool TdmKestor::TreeView1Click() {
    if ((FFilterMode != kFilterLandmarks && !FFilterButtonActive) || !FSelectedNode) {
        return false;
    }
    TreeView1Change(*FSelectedNode);
    return true;
}

std::optional<int> TdmKestor::TreeView1GetImageIndex(NodeId node) const {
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

void TdmKestor::saveString(const QString& name, const QString& value) {
    if (!registry_) {
        throw SettingsError(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
    registry_->openKey(FRegistryKey, true);
    registry_->writeString(name, value);
    registry_->closeKey();
}

}  // namespace corvane::app
