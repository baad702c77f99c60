#include "photo_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include "geotag/photo_formats.h"
#include "natural_name_order.h"

namespace corvane::app {

namespace {

const QSet<QByteArray>& readableSuffixes() {
    static const QSet<QByteArray> suffixes = [] {
        QSet<QByteArray> known;
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
            known.insert(format.toLower());
        }
        // Spellings of JPEG the readers do not list but cameras and the open dialog use.
        if (known.contains("jpeg")) {
            known.unite({"jpe", "jif", "jfif"});
        }
        // RAW and HEIF photos: shown by the previews they embed, tagged through sidecars.
        for (const std::string_view extension : sidecarOnlyExtensions()) {
            known.insert(QByteArray(extension.data(), static_cast<qsizetype>(extension.size())));
        }
        return known;
    }();
    return suffixes;
}

}  // namespace

QStringList imageFilesIn(const QString& folder) {
    QStringList images;
    const QDir directory(folder);
    QDirIterator entries(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo file = entries.fileInfo();
        if (readableSuffixes().contains(file.suffix().toLower().toUtf8())) {
            images << directory.filePath(file.fileName());
        }
    }
    sortByNaturalName(images);
    return images;
}

}  // namespace corvane::app
