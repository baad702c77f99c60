#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace corvane::app {

// The image at path decoded straight to a size that fits box, keeping its proportions and turning
// it upright; for a RAW or HEIF photo, the JPEG preview it embeds when it has one. Large JPEGs are
// decoded at a reduced scale rather than in full and then shrunk, so a camera photo costs a
// fraction of its full decode. Smaller images are enlarged to fit. A null image when the file
// cannot be read as an image; error, when given, then receives the reader's reason.
QImage decodeFitted(const QString& path, QSize box, QString* error = nullptr);

// A thumbnail that fits box: the JPEG's embedded EXIF thumbnail when it has one, which avoids
// touching the image data at all, else a reduced decode of the image itself.
QImage decodeThumbnail(const QString& path, QSize box);

}  // namespace corvane::app
