/*
 * Tests of the track window. Each test starts the application on a temporary folder that holds a
 * written log and a copied photo, with tiles from a local tile server that records every request.
 * A test opens the window from the toolbar and waits until it is drawn. It then checks pixels of
 * the grabbed map against projected fix positions, the tile requests the server saw, and how the
 * map, the profile, the grid and the saved settings follow one another. `init` builds a fresh
 * folder, log and server for each test, and `cleanup` drops the server before the folder.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>
#include <memory>
#include <set>

#include "application_fixture.h"
#include "local_tile_server.h"
#include "log_table_model.h"
#include "main_window.h"
#include "map/tile_range.h"
#include "map/tile_url_template.h"
#include "map_style.h"
#include "profile_widget.h"
#include "thumbnail_browser.h"
#include "tile_loader.h"
#include "track_map_widget.h"
#include "track_window.h"

using corvane::app::TrackMapWidget;
using corvane::app::TrackWindow;
using corvane::app::test::ApplicationFixture;
using corvane::app::test::LocalTileServer;
namespace map = corvane::map;
namespace render = corvane::render;

namespace {

// Journey 1 (kind 1) runs east, journey 2 (kind 2) north-east after a pause, a landmark lies
// apart, and the last fix of journey 1 holds a photo (PHOTO_DIR is filled in by the test).
constexpr const char* kLog =
    "2008/03/15 10:00:00,113.900,E,22.500,N,10,5,1,1,,,\r\n"
    "2008/03/15 10:00:10,113.910,E,22.500,N,20,15,1,1,,,\r\n"
    "2008/03/15 10:00:20,113.920,E,22.501,N,30,25,1,1,,,\r\n"
    "2008/03/15 10:00:30,113.930,E,22.503,N,35,20,1,1,,,\r\n"
    "2008/03/15 10:00:40,113.940,E,22.506,N,40,18,1,1,PHOTO_DIR,photo.jpg,\r\n"
    "2008/03/15 10:30:00,113.945,E,22.520,N,50,40,2,2,,,\r\n"
    "2008/03/15 10:30:10,113.950,E,22.530,N,60,45,2,2,,,\r\n"
    "2008/03/15 10:30:20,113.955,E,22.540,N,70,50,2,2,,,\r\n"
    "2008/03/15 10:30:30,113.960,E,22.550,N,65,42,2,2,,,\r\n"
    "2008/03/15 11:10:00,113.925,E,22.545,N,80,0,-1,3,,,\r\n";

// Sets the tile address template before any track window exists, so the first view fetches from
// it; tests pass either the local server's template or one the stopped server no longer answers.
struct Application : ApplicationFixture {
    explicit Application(const QString& folder, const QString& tiles) : ApplicationFixture(folder) {
        dm->TileUrlTemplate = tiles;
    }

    // Opens the track window from the toolbar and waits until it shows the view, tiles and all.
    TrackWindow* openTrack() {
        QTest::mouseClick(window->ButtonTrack, Qt::LeftButton);
        TrackWindow* track = window->trackWindow();
        // A null window is returned as it is, so the caller's own check reports that the button
        // opened nothing.
        if (track != nullptr) {
            waitUntilDrawn(track);
        }
        return track;
    }

    static void waitUntilDrawn(TrackWindow* track) {
        // Polls for up to 20 seconds until the window has stopped updating, the map holds a track
        // and reports itself complete; a timeout records a failure on the running test.
        QTRY_VERIFY_WITH_TIMEOUT(
            !track->updating() && track->map()->track() != nullptr && track->map()->complete(),
            20000);
    }
};

// Every channel within tolerance: antialiased edges and tile blending may shift a little.
bool near(QColor actual, QColor expected, int tolerance = 10) {
    // Alpha is not compared; with the default tolerance 10, (100, 50, 0) against (108, 45, 3)
    // passes, but (100, 50, 0) against (111, 50, 0) fails.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QString tilePath(const map::TileId& tile) {
    // Matches the path form the server records in requestedPaths, so tile {5, 1, 2} gives
    // "/5/1/2.png".
    return QStringLiteral("/%1/%2/%3.png").arg(tile.zoom).arg(tile.x).arg(tile.y);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // The event's changed button is always left, and `buttons` gives what is held, so a move can
    // carry a held left button for a drag and a plain move can pass none.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Halfway down the profile's chart.
int middleY(TrackWindow* track) {
    // The plot rectangle's vertical centre, truncated to whole pixels; clicks and drags along the
    // time or distance axis use this height.
    return static_cast<int>(track->profile()->chart().plot.center().y());
}

// A press, a move in steps and a release: what a user's drag sends.
void drag(QWidget* widget, QPointF from, QPointF to) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Five moves, each a fifth further: from (200, 200) to (260, 170) they land at (212, 194),
    // (224, 188), (236, 182), (248, 176) and (260, 170), so the release comes where the last move
    // ended.
    for (int step = 1; step <= 5; ++step) {
        sendMouse(widget, QEvent::MouseMove, from + (to - from) * step / 5.0, Qt::LeftButton);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

}  // namespace

class TrackWindowTest : public QObject {
    Q_OBJECT

private:
    // Both are rebuilt in `init` for every test, so the server's request lists start empty and no
    // cache or settings carry over between tests.
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<LocalTileServer> server_;

    QString path(const QString& name) const { return folder_->filePath(name); }

    std::unique_ptr<Application> start(const QString& tiles) {
        // Each call makes a new application on the same folder, so a second start within one test
        // reads the settings and tile cache the first one left there.
        return std::make_unique<Application>(folder_->path(), tiles);
    }
    std::unique_ptr<Application> startWithTiles() { return start(server_->urlTemplate()); }

private slots:
    void init() {
        Q_INIT_RESOURCE(icons);
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        // The tiles' disk cache lives in the test's folder.
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
        QDir(folder_->path()).mkpath(QStringLiteral("photos"));
        // CORVANE_TEST_PHOTO is the path of an image that is copied into photos/ under the name
        // the log's last journey-1 line uses.
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_TEST_PHOTO),
                            path(QStringLiteral("photos/photo.jpg"))));
        std::string log = kLog;
        const std::string photos = path(QStringLiteral("photos")).toStdString();
        // Replaces the first "PHOTO_DIR" (nine characters) with the photos folder's absolute path,
        // so that fix names a file that exists.
        log.replace(log.find("PHOTO_DIR"), 9, photos);
        // Binary mode keeps the log's CR LF line endings as written.
        std::ofstream(path(QStringLiteral("gps_log.nav")).toStdString(), std::ios::binary) << log;
        server_ = std::make_unique<LocalTileServer>();
        QVERIFY(server_->start());
    }

    void cleanup() {
        // The server is dropped before the folder that holds the log, photo and tile cache.
        server_.reset();
        folder_.reset();
    }

    void opensBesideTheMainWindowAndDrawsTheView() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        QVERIFY(track->isVisible());
        QVERIFY(!track->isModal());
        QVERIFY(app->window->isEnabled());
        // The start-up view is the first journey, as the tree selected it.
        const int rows = app->window->gridModel()->rowCount();
        // Journey 1 is the first five lines of the log, so the first view has five rows, and both
        // the map and the profile hold one entry per row.
        QCOMPARE(rows, 5);
        QCOMPARE(track->map()->track()->rowCount(), std::size_t(rows));
        QCOMPARE(track->profile()->series()->size(), std::size_t(rows));

        // The line lies where the projection puts the fixes, in the journey's colour.
        const QImage picture = track->map()->grab().toImage();
        const map::WorldPoint a = map::project(22.500, 113.900);
        const map::WorldPoint b = map::project(22.500, 113.910);
        // The midpoint of the first two fixes in world coordinates lies on the straight segment
        // between them, so its pixel is on the drawn line.
        const QPoint middle = track->map()->pixelOf({(a.x + b.x) / 2, (a.y + b.y) / 2});
        QVERIFY(near(picture.pixelColor(middle), render::journeyColour(1, 1)));
        // The photo marker stands on the last fix, the tiles' credit in the corner.
        const QPoint photo = track->map()->pixelOf(map::project(22.506, 113.940));
        // The wider tolerance of 30 allows for the marker's edge and blending over the line
        // beneath it.
        QVERIFY(near(picture.pixelColor(photo), render::style::kPhotoFill, 30));
    }

    void fetchesExactlyTheTilesTheMapShowsTwoAtATime() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        // The viewport's tiles at its current zoom; at least four shows the view spans tile
        // borders in both directions.
        const std::vector<map::TileId> shown = map::visibleTiles(track->map()->viewport());
        QVERIFY(shown.size() >= 4);
        std::set<QString> expected;
        for (const map::TileId& tile : shown) {
            expected.insert(tilePath(tile));
        }
        const std::set<QString> requested(server_->requestedPaths.begin(),
                                          server_->requestedPaths.end());
        QCOMPARE(requested, expected);
        // Equal sets plus an equal count means each shown tile was requested exactly once and
        // nothing else was asked for.
        QCOMPARE(server_->requestedPaths.size(), qsizetype(expected.size()));
        QVERIFY(server_->mostConnections <= 2);
        for (const QByteArray& agent : server_->userAgents) {
            // Every request's User-Agent must start with "Corvane/" followed by the build's
            // version string.
            QVERIFY(agent.startsWith("Corvane/" CORVANE_VERSION));
        }
        // The tiles are on the map: a corner far from the track shows its tile's colour.
        const QImage picture = track->map()->grab().toImage();
        const map::TileId corner =
            *std::find_if(shown.begin(), shown.end(), [&](const map::TileId& t) {
                // Tiles are 256 pixels wide, so x * 256 minus the viewport origin is the tile's
                // left edge on screen: tile x 3 with origin x 700 gives 68.
                return t.x * 256 - track->map()->viewport().origin().x <= 5 &&
                       t.y * 256 - track->map()->viewport().origin().y <= 5;
            });
        QVERIFY(near(picture.pixelColor(5, 5),
                     LocalTileServer::colourOf(corner.zoom, corner.x, corner.y), 4));
    }

    void aSecondStartUsesTheCachedTilesWithTheServerGone() {
        // Tiles the server calls stale at once: a second start must ask again, and when it cannot
        // reach the server the copies on disk stand in.
        server_->cacheControl = "max-age=0";
        std::vector<map::TileId> shown;
        {
            auto app = startWithTiles();
            TrackWindow* track = app->openTrack();
            QVERIFY(track != nullptr);
            shown = map::visibleTiles(track->map()->viewport());
        }
        server_->stop();
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        QCOMPARE(map::visibleTiles(track->map()->viewport()), shown);
        for (const map::TileId& tile : shown) {
            QVERIFY(track->map()->tiles().image(tile) != nullptr);
        }
        const QImage picture = track->map()->grab().toImage();
        const map::TileId first = shown.front();
        const map::ScreenPoint corner = track->map()->viewport().origin();
        // Two pixels inside the first tile's top-left corner should show that tile's colour; the
        // check is waived when that corner lies off screen, because then the pixel belongs to
        // another tile.
        QVERIFY(near(picture.pixelColor(first.x * 256 - corner.x + 2, first.y * 256 - corner.y + 2),
                     LocalTileServer::colourOf(first.zoom, first.x, first.y), 4) ||
                first.x * 256 - corner.x < 0 || first.y * 256 - corner.y < 0);
        // Refetching failed, yet no dialog appeared: cached copies stood in silently.
        QVERIFY(app->dialogs.shown.isEmpty());
    }

    void freshTilesComeFromTheDiskWithoutAskingTheServer() {
        // Tiles stay fresh for an hour, so the second start must take them from disk and make no
        // request.
        server_->cacheControl = "max-age=3600";
        {
            auto app = startWithTiles();
            QVERIFY(app->openTrack() != nullptr);
        }
        const qsizetype asked = server_->requestedPaths.size();
        QVERIFY(asked > 0);
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        QCOMPARE(server_->requestedPaths.size(), asked);
        for (const map::TileId& tile : map::visibleTiles(track->map()->viewport())) {
            QVERIFY(track->map()->tiles().image(tile) != nullptr);
        }
    }

    void tilesAMapNoLongerShowsAreNotFetched() {
        render::TileLoader loader;
        loader.setTemplate(map::TileUrlTemplate::parse(server_->urlTemplate().toStdString()));
        // Two start at once; when the map has moved on before the rest start, only what it
        // shows now is fetched.
        loader.request({{5, 1, 1}, {5, 1, 2}, {5, 1, 3}, {5, 1, 4}});
        loader.request({{5, 9, 9}});
        QTRY_VERIFY(loader.idle());
        QCOMPARE(server_->requestedPaths,
                 (QStringList{QStringLiteral("/5/1/1.png"), QStringLiteral("/5/1/2.png"),
                              QStringLiteral("/5/9/9.png")}));
        QVERIFY(loader.image({5, 9, 9}) != nullptr);
        // A tile at hand is not fetched again; a missing one is given up for a while.
        loader.request({{5, 9, 9}, {6, 99, 99}});
        QTRY_VERIFY(loader.idle());
        server_->stop();
        QSignalSpy failures(&loader, &render::TileLoader::tileFailed);
        loader.request({{5, 9, 9}, {7, 1, 1}});
        // 9/9 is still at hand, so only 7/1/1 fails, giving exactly one failure signal.
        QTRY_COMPARE(failures.count(), 1);
        QTRY_VERIFY(loader.idle());
        loader.request({{7, 1, 1}});
        // Asked again at once, 7/1/1 is not retried: the loader stays idle and no second failure
        // is emitted.
        QVERIFY(loader.idle());
        QCOMPARE(failures.count(), 1);
    }

    void offlineShowsThePlainMapAndNoErrorBox() {
        // The template is taken before the stop, so the address points at a port nothing answers.
        const QString unreachable = server_->urlTemplate();
        server_->stop();
        auto app = start(unreachable);
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        const QImage picture = track->map()->grab().toImage();
        // With no tiles, the corner pixel shows the map's background colour within a tolerance of
        // 2.
        QVERIFY(near(picture.pixelColor(3, 3), render::style::kBackground, 2));
        QVERIFY(app->dialogs.shown.isEmpty());
        QVERIFY(
            track->statusBar()->currentMessage().contains(QStringLiteral("drawn without them")));
    }

    void noneDrawsAGridAndIsKeptInTheSettings() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        const qsizetype asked = server_->requestedPaths.size();
        track->tileSource()->setCurrentText(QStringLiteral("none"));
        // Return commits the combo box's text; setting the text alone does not apply it.
        QTest::keyClick(track->tileSource(), Qt::Key_Return);
        QVERIFY(!track->map()->tiles().enabled());
        QCOMPARE(app->dm->TileUrlTemplate, QStringLiteral("none"));
        QTest::mouseClick(track->map(), Qt::LeftButton);  // nothing near: nothing happens
        // Fitting the view would normally fetch tiles; with tiles off, the request count must not
        // change.
        track->map()->fitToView();
        QCOMPARE(server_->requestedPaths.size(), asked);
        // An address that is not a web address is refused, draws no tiles and is not kept.
        track->tileSource()->setCurrentText(QStringLiteral("file:///etc/{z}/{x}/{y}"));
        QTest::keyClick(track->tileSource(), Qt::Key_Return);
        QVERIFY(!track->map()->tiles().enabled());
        // The refused address leaves tiles off, and the status line names the accepted scheme.
        QVERIFY(track->statusBar()->currentMessage().contains(QStringLiteral("http://")));
        // Destroying the application lets the settings be written before a new fixture reads them
        // back.
        app.reset();

        ApplicationFixture again(folder_->path());
        // Still "none": the refused file address replaced nothing in the settings.
        QCOMPARE(again.dm->TileUrlTemplate, QStringLiteral("none"));
    }

    void theCursorStaysInStepWithTheGridBothWays() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        // The grid moves: the map and the profile follow.
        app->window->DBGrid1->selectRow(2);
        // Row 2 is the third fix, at 22.501 N 113.920 E, whose pixel the ring is checked around.
        QCOMPARE(app->dm->CDSKestor.cursorRow(), std::size_t(2));
        QCOMPARE(track->map()->cursorRow(), std::optional<std::uint32_t>(2));
        const QImage picture = track->map()->grab().toImage();
        // The ring around the cursor's fix.
        const QPoint cursor = track->map()->pixelOf(map::project(22.501, 113.920));
        const int radius = static_cast<int>(render::style::kCursorRadius);
        // Three points at the cursor radius (right, above and left of the fix) must all show the
        // ring colour.
        for (const QPoint& onRing : {QPoint(radius, 0), QPoint(0, -radius), QPoint(-radius, 0)}) {
            QVERIFY(near(picture.pixelColor(cursor + onRing), render::style::kCursorRing, 30));
        }

        // A click beside the fourth fix: the grid goes to it.
        const QPoint fourth = track->map()->pixelOf(map::project(22.503, 113.930)) + QPoint(3, 2);
        QTest::mouseClick(track->map(), Qt::LeftButton, {}, fourth);
        QCOMPARE(app->dm->CDSKestor.cursorRow(), std::size_t(3));
        QCOMPARE(app->window->DBGrid1->currentIndex().row(), 3);
        QCOMPARE(track->map()->cursorRow(), std::optional<std::uint32_t>(3));

        // A click on the profile picks the nearest fix in time.
        QTest::mouseClick(track->profile(), Qt::LeftButton, {},
                          QPoint(track->profile()->pixelOfSample(1), middleY(track)));
        QCOMPARE(app->window->DBGrid1->currentIndex().row(), 1);
    }

    void aPhotoMarkerSelectsItsPhotoInThePanel() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        // The photo panel is empty before the click; clicking the marker selects the photo's fix
        // (row 4) and shows its file.
        QCOMPARE(app->window->ImageEnMView1->count(), 0);
        const QPoint marker = track->map()->pixelOf(map::project(22.506, 113.940));
        QTest::mouseClick(track->map(), Qt::LeftButton, {}, marker);
        QCOMPARE(app->dm->CDSKestor.cursorRow(), std::size_t(4));
        QCOMPARE(app->window->ImageEnMView1->selectedPath(),
                 path(QStringLiteral("photos/photo.jpg")));
    }

    void aSpanOfTheProfileSetsTheDateFilter() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        // The whole log, both journeys: select from the second fix to the seventh.
        app->window->DatePickerStart->setDate(QDate(2008, 3, 15));
        app->window->TimePickerStart->setTime(QTime(0, 0, 0));
        app->window->DatePickerEnd->setDate(QDate(2008, 3, 15));
        app->window->TimePickerEnd->setTime(QTime(10, 59, 59));
        app->window->ComboBoxSpeedLower->setCurrentText(QStringLiteral("0"));
        app->window->ComboBoxSpeedOver->setCurrentText(QStringLiteral("200"));
        QTest::mouseClick(app->window->ButtonFiltering, Qt::LeftButton);
        Application::waitUntilDrawn(track);
        // Midnight to 10:59:59 at speeds 0 to 200 takes both journeys but not the landmark at
        // 11:10:00, giving nine samples.
        QCOMPARE(track->profile()->series()->size(), std::size_t(9));

        const int y = middleY(track);
        drag(track->profile(), QPointF(track->profile()->pixelOfSample(1) - 2, y),
             QPointF(track->profile()->pixelOfSample(6) + 2, y));
        QCOMPARE(app->dm->FFilterMode, corvane::kFilterWindow);
        QVERIFY(app->dm->FFilterButtonActive);
        QCOMPARE(QString::fromStdString(corvane::formatLogDateTime(app->dm->FRangeStart)),
                 QStringLiteral("2008/03/15 10:00:10"));
        QCOMPARE(QString::fromStdString(corvane::formatLogDateTime(app->dm->FRangeEnd)),
                 QStringLiteral("2008/03/15 10:30:10"));
        QCOMPARE(app->window->gridModel()->rowCount(), 6);
        QCOMPARE(app->window->TimePickerStart->time(), QTime(10, 0, 10));
        // The filter's start and end are also written back into the main window's time pickers.
        QCOMPARE(app->window->TimePickerEnd->time(), QTime(10, 30, 10));
        // The map follows the new view.
        Application::waitUntilDrawn(track);
        QCOMPARE(track->map()->track()->rowCount(), std::size_t(6));

        // Against distance the same drag picks the fixes by the way travelled.
        track->distanceAction()->trigger();
        QCOMPARE(track->profile()->axis(), map::ProfileAxis::Distance);
        // The view now begins at 10:00:10, so sample 2 against distance is the fix at 10:00:30,
        // which becomes the new end.
        drag(track->profile(), QPointF(track->profile()->pixelOfSample(0) - 2, y),
             QPointF(track->profile()->pixelOfSample(2) + 1, y));
        QCOMPARE(QString::fromStdString(corvane::formatLogDateTime(app->dm->FRangeEnd)),
                 QStringLiteral("2008/03/15 10:00:30"));
    }

    void followsTheTreeAndTheLandmarks() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        const auto journey2 = app->window->TreeView1->findItems(
            QStringLiteral("002."), Qt::MatchStartsWith | Qt::MatchRecursive);
        QVERIFY(!journey2.isEmpty());
        app->window->TreeView1->setCurrentItem(journey2.first());
        Application::waitUntilDrawn(track);
        QCOMPARE(track->map()->track()->rowCount(), std::size_t(4));
        QCOMPARE(track->map()->track()->lines().size(), std::size_t(1));
        // Journey 2 has four fixes drawn as one line whose mode is the journey's kind, 2.
        QCOMPARE(track->map()->track()->lines()[0].mode, 2);
        // Fitted to the new view: its fixes lie inside the map.
        const QPoint first = track->map()->pixelOf(map::project(22.520, 113.945));
        QVERIFY(track->map()->rect().contains(first));

        QTest::mouseClick(app->window->ButtonLandmark, Qt::LeftButton);
        Application::waitUntilDrawn(track);
        QCOMPARE(track->map()->track()->landmarks().size(), std::size_t(1));
        // The landmark view holds the single landmark fix and draws no line.
        QVERIFY(track->map()->track()->lines().empty());
    }

    void wheelZoomsAroundThePointerAndADragPans() {
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        TrackMapWidget* mapWidget = track->map();
        const int zoom = mapWidget->viewport().zoom();
        const QPointF pointer(100, 80);
        const map::WorldPoint under = mapWidget->viewport().toWorld({pointer.x(), pointer.y()});
        // An angle delta of 120 is one wheel notch upward, which must zoom in by exactly one
        // level.
        QWheelEvent wheel(pointer, mapWidget->mapToGlobal(pointer), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(mapWidget, &wheel);
        QCOMPARE(mapWidget->viewport().zoom(), zoom + 1);
        const map::ScreenPoint after = mapWidget->viewport().toScreen(under);
        // The world point that was under the pointer stays within one pixel of it after the zoom.
        QVERIFY(std::abs(after.x - pointer.x()) <= 1 && std::abs(after.y - pointer.y()) <= 1);

        const map::WorldPoint centre = mapWidget->viewport().centre();
        drag(mapWidget, QPointF(200, 200), QPointF(260, 170));
        // The old centre moved with the pointer: 60 pixels right, 30 up.
        const map::ScreenPoint moved = mapWidget->viewport().toScreen(centre);
        // The old centre was at the widget's middle; a drag of +60 x and -30 y moves it to middle
        // plus 60 and middle minus 30.
        QVERIFY(std::abs(moved.x - (mapWidget->width() / 2.0 + 60)) <= 1);
        QVERIFY(std::abs(moved.y - (mapWidget->height() / 2.0 - 30)) <= 1);
        // A drag is no click: the cursor stayed.
        QCOMPARE(app->dm->CDSKestor.cursorRow(), std::size_t(0));

        // The pointer's place in the status line.
        sendMouse(mapWidget, QEvent::MouseMove, QPointF(50, 50), Qt::NoButton);
        QVERIFY(track->pointerLabel()->text().contains(QStringLiteral("\u00b0 N")));
        mapWidget->fitToView();
        // Fitting to the view returns to the zoom the window opened with.
        QCOMPARE(mapWidget->viewport().zoom(), zoom);
    }

    void remembersItsPlaceAndSize() {
        {
            auto app = startWithTiles();
            TrackWindow* track = app->openTrack();
            QVERIFY(track != nullptr);
            track->resize(640, 480);
            // Closing the window and then destroying the application saves its size, and the
            // second start restores 640 by 480.
            track->close();
        }
        auto app = startWithTiles();
        TrackWindow* track = app->openTrack();
        QVERIFY(track != nullptr);
        QCOMPARE(track->size(), QSize(640, 480));
    }
};

QTEST_MAIN(TrackWindowTest)
#include "track_window_test.moc"
