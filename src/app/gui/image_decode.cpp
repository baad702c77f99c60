#include "image_decode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <optional>
#include <string>

#include "geotag/jpeg_segments.h"
#include "geotag/photo_formats.h"
#include "geotag/photo_metadata.h"

namespace corvane::app {

namespace {

// Cameras keep the EXIF block near the start; a longer header is read when the scan asks for it.
constexpr qint64 kFirstHeaderRead = 64 * 1024;
constexpr qint64 kLongestHeaderRead = 1024 * 1024;

// The TIFF data of a JPEG's EXIF block, or nothing when the file has none.
std::string exifTiffData(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (qint64 length = kFirstHeaderRead; length <= kLongestHeaderRead; length *= 4) {
        file.seek(0);
        const QByteArray bytes = file.read(length);
        const bool wholeFile = file.atEnd();
        const JpegExifScan scan =
            scanForExifSegment(std::string_view(bytes.constData(), bytes.size()), wholeFile);
        if (scan.status == JpegExifScan::Status::Found) {
            return std::string(bytes.constData() + scan.exif.tiffBegin, scan.exif.tiffSize());
        }
        if (scan.status != JpegExifScan::Status::NeedsMore || wholeFile) {
            return {};
        }
    }
    return {};
}

QImage embeddedThumbnail(const QString& path) {
    const std::string tiff = exifTiffData(path);
    if (tiff.empty()) {
        return {};
    }
    const std::optional<std::string> jpeg = exifThumbnailJpeg(tiff, path.toStdString());
    if (!jpeg) {
        return {};
    }
    return QImage::fromData(QByteArray(jpeg->data(), static_cast<qsizetype>(jpeg->size())));
}

QImage fitted(const QImage& image, QSize box) {
    if (image.isNull() || image.size() == image.size().scaled(box, Qt::KeepAspectRatio)) {
        return image;
    }
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A RAW or HEIF photo is shown by the JPEG preview it embeds: Qt reads none of them, or only
// the raw data's first strip.
std::optional<QByteArray> embeddedPreview(const QString& path) {
    if (!isSidecarOnlyPhoto(path.toStdString())) {
        return std::nullopt;
    }
    const std::optional<std::string> preview = embeddedJpegPreview(path.toStdString());
    if (!preview) {
        return std::nullopt;
    }
    return QByteArray(preview->data(), static_cast<qsizetype>(preview->size()));
}

}  // namespace

QImage decodeFitted(const QString& path, QSize box, QString* error) {
    const std::optional<QByteArray> preview = embeddedPreview(path);
    QBuffer previewBytes;
    QImageReader reader;
    if (preview) {
        previewBytes.setData(*preview);
        reader.setDevice(&previewBytes);
    } else {
        reader.setFileName(path);
    }
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    if (stored.isValid()) {
        // The scaled size applies before the image is turned upright.
        const bool turned =
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        reader.setScaledSize(stored.scaled(turned ? box.transposed() : box, Qt::KeepAspectRatio));
    }
    const QImage image = reader.read();
    if (image.isNull() && error != nullptr) {
        *error = reader.errorString();
    }
    return fitted(image, box);
}

QImage decodeThumbnail(const QString& path, QSize box) {
    const QImage embedded = embeddedThumbnail(path);
    return embedded.isNull() ? decodeFitted(path, box) : fitted(embedded, box);
}

}  // namespace corvane::app
