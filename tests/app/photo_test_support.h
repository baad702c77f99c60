#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <string_view>

#include "application_fixture.h"
#include "background_job.h"
#include "thumbnail_browser.h"

// What the window's photo tests share: a folder of copied photos beside a log, and the
// application started in that folder.
namespace corvane::app::test {

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A folder for one test, holding a "photos" folder that fixtures are copied into, so that
// mapping never touches the originals.
class PhotoFolder {
public:
    PhotoFolder() { QDir().mkpath(photos()); }
    bool isValid() const { return folder_.isValid() && QDir(photos()).exists(); }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }
    QString photos() const { return folder_.filePath(QStringLiteral("photos")); }
    QString photo(const QString& name) const { return QDir(photos()).filePath(name); }
    // tests/data/photos of the source tree.
    static QDir fixtures() {
        return QDir(QString::fromLocal8Bit(qgetenv("CORVANE_TEST_DATA")) +
                    QStringLiteral("/photos"));
    }
    // Copies the fixture (a path below tests/data/photos) into the photo folder as name, writable
    // by its owner only.
    bool copyFixture(const QString& fixture, const QString& name) const {
        return QFile::copy(fixtures().filePath(fixture), photo(name)) &&
               QFile(photo(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QTemporaryDir folder_;
};

// The application started in a folder whose gps_log.nav holds log.
struct PhotoApplication : ApplicationFixture {
    PhotoApplication(const QString& folder, std::string_view log)
        : ApplicationFixture(withLog(folder, log)) {}

    ThumbnailBrowser& browser() const { return *window->ImageEnMView1; }
    QString fileNameAt(int row) const {
        const std::string_view name =
            dm->CDSKestor.viewFix(static_cast<std::size_t>(row)).fileName.view();
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    // Opens the folder through the photo dialog, choosing file.
    void openFolder(const QString& file) {
        dialogs.openAnswers = {DialogProvider::FileChoice{file, 1}};
        QTest::mouseClick(window->ButtonOpenPhoto, Qt::LeftButton);
    }
    void waitForMapping() const {
        QTRY_VERIFY_WITH_TIMEOUT(!window->mappingJob().isRunning(), 60000);
    }

private:
    static QString withLog(const QString& folder, std::string_view log) {
        std::ofstream(QDir(folder).filePath(QStringLiteral("gps_log.nav")).toStdString(),
                      std::ios::binary)
            << log;
        return folder;
    }
};

}  // namespace corvane::app::test
