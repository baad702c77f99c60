// "Open file" on the tracks of other devices: the dialog offers their formats (and gpsbabel's
// when it is installed), the filter chosen is the format read, and what an import skipped reaches
// the user.
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "application_fixture.h"
#include "background_job.h"
#include "dialog_provider.h"
#include "main_window.h"
#include "test_files.h"

namespace {

using namespace corvane::app;
using test::ApplicationFixture;
using test::writeFile;

constexpr const char* kLog =
    "2008/03/15 10:00:00,113.90,E,22.50,N,10,5,1,1,,,\r\n"
    "2008/03/15 10:00:10,113.91,E,22.50,N,20,15,1,1,,,\r\n";

// Two fixes after a line that is no sentence, under a name that tells no format.
constexpr const char* kNmea =
    "Logger export\r\n"
    "$GPRMC,134000,A,2230.0060,N,11354.0060,E,1.9,0,120508,,*02\r\n"
    "$GPRMC,134010,A,2230.0360,N,11354.0660,E,19.2,0,120508,,*34\r\n";

constexpr const char* kGpx =
    "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
    "<trkpt lat=\"22.5\" lon=\"113.9\"><time>2008-05-12T13:40:00Z</time></trkpt>"
    "<trkpt lat=\"22.6\" lon=\"113.9\"><time>2008-05-12T13:50:00Z</time></trkpt>"
    "<trkpt lat=\"22.7\" lon=\"113.9\"><time>2008-05-12T14:00:00Z</time></trkpt>"
    "</trkseg></trk></gpx>\n";

bool gpsbabelInstalled() {
    return std::system("gpsbabel -V >/dev/null 2>&1") == 0;
}

QStringList gridTimes(const TFrmMain& window) {
    QStringList times;
    const QAbstractItemModel& model = *window.DBGrid1->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        times << model.index(row, 0).data().toString();
    }
    return times;
}

}  // namespace

class OpenFormatsTest : public QObject {
    Q_OBJECT

    // The application in folder, started on a log of two fixes.
    static std::unique_ptr<ApplicationFixture> started(const QTemporaryDir& folder) {
        writeFile(folder.filePath(QStringLiteral("gps_log.nav")), kLog);
        return std::make_unique<ApplicationFixture>(folder.path());
    }

    // The dialog's filters as Qt shows them, from an "Open file" the user cancels.
    static QStringList offeredFilters(ApplicationFixture& app) {
        app.dialogs.openAnswers = {std::nullopt};
        QTest::mouseClick(app.window->ButtonOpenFile, Qt::LeftButton);
        const QString request = app.dialogs.openRequests.last();
        return qtNameFilters(request.mid(request.indexOf(QLatin1Char('|')) + 1));
    }

    // Opens file with the filter whose text starts with filterStart.
    static void openWithFilter(ApplicationFixture& app, const QString& file,
                               const QString& filterStart) {
        const QStringList filters = offeredFilters(app);
        const auto found = std::find_if(filters.begin(), filters.end(), [&](const QString& filter) {
            return filter.startsWith(filterStart);
        });
        QVERIFY2(found != filters.end(), qPrintable(filterStart));
        app.dialogs.openAnswers = {
            DialogProvider::FileChoice{file, static_cast<int>(found - filters.begin()) + 1}};
        QTest::mouseClick(app.window->ButtonOpenFile, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!app.window->viewJob().isRunning(), 30000);
    }

private slots:
    void initTestCase() { Q_INIT_RESOURCE(icons); }

    void theDialogOffersTheFormatsOfOtherDevices() {
        const QTemporaryDir folder;
        auto app = started(folder);
        const QStringList filters = offeredFilters(*app);
        QCOMPARE(filters.mid(0, 8),
                 (QStringList{
                     QStringLiteral("Track files (*.nav *.gpx *.nmea *.nma *.kml *.kmz *.csv "
                                    "*.NAV *.GPX *.NMEA *.NMA *.KML *.KMZ *.CSV)"),
                     QStringLiteral("NAV log (*.nav *.NAV)"), QStringLiteral("GPX (*.gpx *.GPX)"),
                     QStringLiteral("NMEA 0183 (*.nmea *.nma *.txt *.log *.NMEA *.NMA *.TXT "
                                    "*.LOG)"),
                     QStringLiteral("KML (*.kml *.KML)"), QStringLiteral("KMZ (*.kmz *.KMZ)"),
                     QStringLiteral("gpsbabel unicsv CSV (*.csv *.txt *.CSV *.TXT)"),
                     QStringLiteral("All files (*)")}));
        if (!gpsbabelInstalled()) {
            QCOMPARE(filters.size(), 8);
            QSKIP("gpsbabel is not installed: its formats are not offered");
        }
        QVERIFY(filters.contains(
            QStringLiteral("FAI/IGC Flight Recorder Data Format (gpsbabel igc) (*)")));
    }

    // The filter chosen is the format read: a file that shows no format by its first line or its
    // name opens with the NMEA filter, the times getting the daylight-saving offset; the notice
    // tells what the import read and skipped.
    void theChosenFilterIsTheFormatRead() {
        const QTemporaryDir folder;
        auto app = started(folder);
        TFrmMain& window = *app->window;
        const QString file = folder.filePath(QStringLiteral("drive.log"));
        writeFile(file, kNmea);
        const QStringList before = gridTimes(window);

        openWithFilter(*app, file, QStringLiteral("Track files "));
        QCOMPARE(app->dialogs.icons.back(), DialogProvider::Icon::Error);
        QVERIFY2(app->dialogs.shown.last().contains(QStringLiteral("is no track file")),
                 qPrintable(app->dialogs.shown.last()));
        QCOMPARE(gridTimes(window), before);

        app->dm->DayLightSavingTime = 1;
        openWithFilter(*app, file, QStringLiteral("NMEA 0183 "));
        QCOMPARE(gridTimes(window), (QStringList{QStringLiteral("2008/05/12 14:40:00"),
                                                 QStringLiteral("2008/05/12 14:40:10")}));
        QCOMPARE(app->dialogs.shown.last(),
                 QStringLiteral("File Operation: File Loaded\n\n"
                                "2 track points in 1 journey and 0 landmarks read as nmea\n"
                                "1 line that did not read as NMEA sentences, skipped (the first "
                                "at line 1)"));
        QCOMPARE(app->dialogs.icons.back(), DialogProvider::Icon::Warning);
    }

    void aGpsbabelFilterReadsThroughGpsbabel() {
        if (!gpsbabelInstalled()) {
            QSKIP("gpsbabel is not installed");
        }
        const QTemporaryDir folder;
        auto app = started(folder);
        const QString file = folder.filePath(QStringLiteral("walk.gpx"));
        writeFile(file, kGpx);
        openWithFilter(*app, file, QStringLiteral("GPX XML (gpsbabel gpx) "));
        QCOMPARE(gridTimes(*app->window), (QStringList{QStringLiteral("2008/05/12 13:40:00"),
                                                       QStringLiteral("2008/05/12 13:50:00"),
                                                       QStringLiteral("2008/05/12 14:00:00")}));
        QCOMPARE(app->dialogs.shown.last(),
                 QStringLiteral("File Operation: File Loaded\n\n3 track points in 1 journey and "
                                "0 landmarks read as gpsbabel's gpx"));
        QCOMPARE(app->dialogs.icons.back(), DialogProvider::Icon::Information);
    }

    // A log opened without the "File Loaded" notice (at start, or from a second start) still
    // tells what its import skipped.
    void aLoadWithoutNoticeWarnsOfWhatWasSkipped() {
        const QTemporaryDir folder;
        auto app = started(folder);
        app->window->openStartLog(folder.filePath(QStringLiteral("gps_log.nav")));
        QVERIFY(app->dialogs.shown.isEmpty());
        writeFile(folder.filePath(QStringLiteral("drive.nmea")), kNmea);
        app->window->openStartLog(folder.filePath(QStringLiteral("drive.nmea")));
        QCOMPARE(gridTimes(*app->window).size(), 2);
        QCOMPARE(app->dialogs.shown,
                 QStringList{QStringLiteral("Corvane: 2 track points in 1 journey and 0 landmarks "
                                            "read as nmea\n1 line that did not read as NMEA "
                                            "sentences, skipped (the first at line 1)")});
        QCOMPARE(app->dialogs.icons.back(), DialogProvider::Icon::Warning);
    }
};

QTEST_MAIN(OpenFormatsTest)
#include "open_formats_test.moc"
