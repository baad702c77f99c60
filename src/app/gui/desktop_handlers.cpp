/*
 * Answers whether the desktop has a program for a file's type by reading the freedesktop
 * association files itself. desktopOpens finds the file's MIME type and its aliases and passes
 * them, with the user's configuration and data folders, to desktopOpensType. That function reads
 * the mimeapps.list files in order, takes their default and added entries, and keeps track of
 * removed ones. It then adds the entries in each applications folder's mimeinfo.cache. listed
 * reads one group of one list file, and installed checks the first desktop file it finds for
 * Hidden=true.
 */
#include "desktop_handlers.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace corvane::app {

namespace {

// The desktop files named for any of types in the given group of a list file ("[Default
// Applications]"), each line "type=a.desktop;b.desktop;".
QStringList listed(const QString& file, const QString& group, const QStringList& types) {
    QFile list(file);
    // A list file that cannot be opened adds nothing, so a missing file is skipped.
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList programs;
    QString current;
    QTextStream lines(&list);
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        // A header line replaces the current group; lines before any header belong to no group and
        // are ignored.
        if (line.startsWith(QLatin1Char('['))) {
            current = line;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Keys must match a type exactly, in the same letter case, after trimming.
        if (current != group || equals < 0 || !types.contains(line.left(equals).trimmed())) {
            continue;
        }
        // Example: with types {"text/plain"}, the line "text/plain=a.desktop;;b.desktop;" gives
        // a.desktop and b.desktop; empty pieces are dropped. Duplicates are kept.
        for (const QString& program : line.mid(equals + 1).split(QLatin1Char(';'))) {
            if (!program.trimmed().isEmpty()) {
                programs << program.trimmed();
            }
        }
    }
    return programs;
}

// Whether the desktop file named id is installed in one of the applications folders and may be
// shown (the first one found is the one that counts).
bool installed(const QString& id, const QStringList& applicationFolders) {
    // Folders are tried in order and the first that has the file decides, so a hidden copy in an
    // earlier folder also hides a copy in a later folder.
    for (const QString& folder : applicationFolders) {
        QFile entry(folder + QLatin1Char('/') + id);
        if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) {
            continue;
        }
        QTextStream lines(&entry);
        while (!lines.atEnd()) {
            // Only a whole line reading Hidden=true, in any letter case, hides the entry.
            if (lines.readLine().trimmed().compare(QLatin1String("Hidden=true"),
                                                   Qt::CaseInsensitive) == 0) {
                return false;
            }
        }
        return true;
    }
    return false;
}

}  // namespace

bool desktopOpensType(const QStringList& mimeTypes, const QStringList& configDirs,
                      const QStringList& dataDirs) {
    QStringList applicationFolders;
    for (const QString& folder : dataDirs) {
        applicationFolders << folder + QStringLiteral("/applications");
    }
    // The association lists, most important first; an entry removed by one list is not taken
    // from a less important one.
    QStringList lists;
    for (const QString& folder : configDirs) {
        lists << folder + QStringLiteral("/mimeapps.list");
    }
    for (const QString& folder : applicationFolders) {
        lists << folder + QStringLiteral("/mimeapps.list");
    }
    // removed grows as the lists are read. Within one list, its defaults and added entries are
    // taken before its own removals are recorded, so a removal screens out only entries from lists
    // read later.
    QSet<QString> removed;
    QStringList candidates;
    for (const QString& list : lists) {
        for (const char* group : {"[Default Applications]", "[Added Associations]"}) {
            for (const QString& program : listed(list, QLatin1String(group), mimeTypes)) {
                if (!removed.contains(program)) {
                    candidates << program;
                }
            }
        }
        for (const QString& program :
             listed(list, QStringLiteral("[Removed Associations]"), mimeTypes)) {
            removed.insert(program);
        }
    }
    // The caches are read after every list, so all removals apply to them.
    for (const QString& folder : applicationFolders) {
        for (const QString& program : listed(folder + QStringLiteral("/mimeinfo.cache"),
                                             QStringLiteral("[MIME Cache]"), mimeTypes)) {
            if (!removed.contains(program)) {
                candidates << program;
            }
        }
    }
    // Candidates may repeat; the first one that is installed and not hidden ends the search.
    for (const QString& program : candidates) {
        if (installed(program, applicationFolders)) {
            return true;
        }
    }
    return false;
}

bool desktopOpens(const QString& path) {
    // The type name and its aliases are matched together, so an association made under an alias
    // still counts.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return desktopOpensType(
        QStringList{type.name()} + type.aliases(),
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
}

}  // namespace corvane::app
