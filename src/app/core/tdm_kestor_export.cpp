/*
 * Exports the log view held in CDSKestor, either to a file in a format picked by its index or to a
 * KMZ archive, and builds the names and dialog filter that go with those exports. A format index
 * that matches no format gives an empty path and writes nothing. ExportToKMZ first tries to save
 * the export settings, then writes the archive through exportViewToKmz. While that export runs, it
 * keeps FKMZProgress up to date and passes FKMZCancel as the export's stop flag.
 */
#include <stdexcept>

#include <QFileInfo>

#include "export/file_export.h"
#include "flag_reset.h"
#include "geotag/photo_formats.h"
#include "geotag/photo_metadata.h"
#include "settings_store.h"
#include "tdm_kestor.h"

namespace corvane::app {

std::filesystem::path TdmKestor::ExportToFile(int formatIndex, const QString& fileName) {
    const FileFormat* format = fileFormatByIndex(formatIndex);
    if (format == nullptr) {
        return {};
    }
    // The records are written at RecordInterval, the same value that ExportToKMZ saves with the
    // settings.
    return exportViewToFile(CDSKestor, *format, fileName.toStdString(), RecordInterval);
}

std::filesystem::path TdmKestor::ExportFileName(int formatIndex, const QString& fileName) {
    const FileFormat* format = fileFormatByIndex(formatIndex);
    if (format == nullptr) {
        return {};
    }
    // Only builds the name: fileName with the format's extension, and no file is touched.
    return withExtension(fileName.toStdString(), format->extension);
}

QString TdmKestor::KmzArchiveName(const QString& fileName) {
    return QString::fromStdString(withExtension(fileName.toStdString(), ".kmz").string());
}

QString TdmKestor::ExportFilter() {
    return QString::fromStdString(fileFormatDialogFilter());
}

TdmKestor::KmzExportReport TdmKestor::ExportToKMZ(const KmzRequest& request,
                                                  const MappingProgress& progress) {
    // FKMZCancel is the flag that the export below is given as its cancel flag.
    const FlagReset reset(FKMZCancel);
    const QFileInfo target(request.archive);
    // Folder (with a trailing slash) and file name are kept apart in members and joined again for
    // the export's target path.
    FKMZFolder = target.absolutePath() + QLatin1Char('/');
    FKMZFileName = target.fileName();
    KmzExportReport report;
    try {
        SaveExportSettings(TimeZoneDifferent, RecordInterval);
    } catch (const SettingsError& error) {
        // Reported, but the archive the user asked for is still written.
        report.settingsError = QString::fromStdString(error.what());
    }
    // Progress is shown as one ahead of the records visited: 1 before the first, and 11 once 10
    // have been visited.
    FKMZProgress = 1;
    KmzExportOptions options{request.documentName.toStdString(), RecordInterval, TimeZoneDifferent};
    // The export does not read RAW photos itself: the geotag library finds their previews.
    options.photoPreview.embedsPreview = [](const std::filesystem::path& photo) {
        return isSidecarOnlyPhoto(photo);
    };
    options.photoPreview.jpegPreview = [](const std::filesystem::path& file) {
        return embeddedJpegPreview(file);
    };
    // Counted once, before the export starts, and passed on as the total for every progress
    // report.
    const std::size_t records = CDSKestor.recordCount();
    report.result = exportViewToKmz(
        CDSKestor, (FKMZFolder + FKMZFileName).toStdString(), options,
        [this, &progress, records](std::size_t visited) {
            FKMZProgress = static_cast<qint32>(visited) + 1;
            // The caller's progress callback is optional; FKMZProgress is updated either way.
            if (progress) {
                progress(visited, records);
            }
        },
        FKMZCancel);
    return report;
}

}  // namespace corvane::app
