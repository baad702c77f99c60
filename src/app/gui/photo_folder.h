#pragma once

#include <QString>
#include <QStringList>

namespace corvane::app {

// The full paths of the image files directly in folder (no subfolders, no folders), in natural
// name order (naturalNameLess), the order every photo list of the program follows. A file counts
// when its extension names a format the image readers know, or a RAW or HEIF photo (shown by the
// preview it embeds), so listing a folder of a thousand photos opens none of them.
QStringList imageFilesIn(const QString& folder);

}  // namespace corvane::app
