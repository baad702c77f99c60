#pragma once

#include <QString>
#include <QStringList>

namespace corvane::app {

// Whether the desktop names a program that opens files of mimeType (or of one of its aliases),
// by the freedesktop.org rules for associations: the defaults and added associations of each
// mimeapps.list, less the removed ones, and the types the installed desktop files declare (as
// mimeinfo.cache gathers them). configDirs are the configuration folders, most important first
// (XDG_CONFIG_HOME, then XDG_CONFIG_DIRS); dataDirs likewise the data folders, each holding an
// applications folder. Only a program whose desktop file is installed and not hidden counts.
bool desktopOpensType(const QStringList& mimeTypes, const QStringList& configDirs,
                      const QStringList& dataDirs);

// The same question for the file at path, in the user's own folders.
bool desktopOpens(const QString& path);

}  // namespace corvane::app
