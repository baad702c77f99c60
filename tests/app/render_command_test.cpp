/*
 * Runs the command-line tool's render subcommand as a child process on a small log of six fixes,
 * then checks the pictures it writes against the map code linked into the test. Each test gets a
 * fresh temporary folder and log from init, and render() starts the tool there with its cache
 * pointed inside that folder. The expected viewport, tile set and pixel positions are computed
 * with the same projection, fit and tile functions, so a pixel check fails only when the drawing
 * and the map code disagree. The tile test serves tiles from a local server, then runs again with
 * that server stopped.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>
#include <set>

#include "local_tile_server.h"
#include "map/map_viewport.h"
#include "map/tile_range.h"
#include "map/web_mercator.h"
#include "map_style.h"

using corvane::app::test::LocalTileServer;
namespace map = corvane::map;
namespace render = corvane::render;

namespace {

// One fix of the log: a position, the mode and journey numbers written into its line, and in the
// test expectations the key to the journey colour.
struct Fix {
    double latitude;
    double longitude;
    int mode;
    int journey;
};

// Journey 1 of kind 1 goes east, journey 2 of kind 2 north; a landmark lies between them; the
// third fix of journey 1 holds a photo.
const Fix kFixes[] = {{47.000, 8.000, 1, 1}, {47.000, 8.020, 1, 1}, {47.004, 8.040, 1, 1},
                      {47.010, 8.050, 2, 2}, {47.030, 8.052, 2, 2}, {47.020, 8.010, -1, 3}};

// Builds one CRLF-terminated line per fix, with seconds 00 to 05 from its index; for i = 2 it
// gives "2010/06/01 08:00:02,8.040000,E,47.004000,N,420,12,1,1,/tmp,photo.jpg,", since
// std::to_string prints six decimals.
std::string logText() {
    std::string log;
    for (std::size_t i = 0; i < std::size(kFixes); ++i) {
        const Fix& fix = kFixes[i];
        // The zero is always added because i never reaches 10 with six fixes; the two numbers
        // after N grow with the index, 400 + 10i and 10 + i, and only the third fix carries a
        // folder and file name.
        log += "2010/06/01 08:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "," +
               std::to_string(fix.longitude) + ",E," + std::to_string(fix.latitude) + ",N," +
               std::to_string(400 + 10 * i) + "," + std::to_string(10 + i) + "," +
               std::to_string(fix.mode) + "," + std::to_string(fix.journey) +
               (i == 2 ? ",/tmp,photo.jpg," : ",,,") + "\r\n";
    }
    return log;
}

// Compares red, green and blue each within tolerance and ignores alpha, so antialiasing at a
// line's edge still matches its colour.
bool near(QColor actual, QColor expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The picture the command must draw for fixes at a size: the largest zoom whose tiles cover them,
// centred on them.
map::MapViewport expectedViewport(const std::vector<Fix>& fixes, int width, int height) {
    // Grows a bounding box over the projected fixes; fitZoom picks the zoom for it at the given
    // size, and the viewport is centred on the box's centre.
    map::WorldBounds bounds;
    for (const Fix& fix : fixes) {
        bounds.include(map::project(fix.latitude, fix.longitude));
    }
    return map::MapViewport(width, height, map::fitZoom(bounds, width, height), bounds.centre());
}

// Turns a latitude and longitude into the picture's pixel through the same projection and viewport
// the expectation uses.
QPointF pixelOf(const map::MapViewport& viewport, double latitude, double longitude) {
    const map::ScreenPoint at = viewport.toScreen(map::project(latitude, longitude));
    return {at.x, at.y};
}

// Rounds to the nearest pixel, so a segment midpoint such as (320.4, 240.6) reads pixel (320,
// 241).
QColor colourAt(const QImage& image, QPointF at) {
    return image.pixelColor(at.toPoint());
}

}  // namespace

class RenderCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;

    QString path(const QString& name) const { return folder_->filePath(name); }

    // A Run left at its defaults, exit code -1 and empty output, stands for a tool that did not
    // start or did not finish, so every exit-code comparison fails on it.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the batch tool without blocking the event loop, so that a tile server of this process
    // can answer it.
    Run render(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the tool's cache into the test folder, so the tiles kept by one run are found by
        // the next in the same test and by no other test.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        // The tool is started without the platform variable or display the test process may have,
        // so it has to draw without a display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVANE_CLI),
                      QStringList{QStringLiteral("render")} + arguments);
        if (!process.waitForStarted()) {
            return {};
        }
        // qWaitFor keeps the event loop turning while it waits, which is what lets a
        // LocalTileServer in this process answer; after 60 seconds the tool is killed and the
        // empty Run returned.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    // Runs before every test, so each test gets a new folder holding only log.nav.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        std::ofstream(path(QStringLiteral("log.nav")).toStdString(), std::ios::binary) << logText();
    }

    void drawsEachJourneyWhereTheProjectionPutsItsFixes() {
        const QString out = path(QStringLiteral("map.png"));
        const Run run =
            render({path(QStringLiteral("log.nav")), out, QStringLiteral("--size"),
                    QStringLiteral("640x480"), QStringLiteral("--tiles"), QStringLiteral("none")});
        // On success the tool prints only the output path and a line end.
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, out + QLatin1Char('\n'));
        const QImage picture(out);
        QCOMPARE(picture.size(), QSize(640, 480));
        // The default filter shows the track fixes: both journeys, not the landmark.
        const std::vector<Fix> track(std::begin(kFixes), std::end(kFixes) - 1);
        const map::MapViewport viewport = expectedViewport(track, 640, 480);
        // Checks the midpoint of each pair of consecutive fixes in one journey; the pair of
        // indices 2 and 3 crosses from journey 1 to journey 2 and is skipped.
        for (std::size_t i = 0; i + 1 < track.size(); ++i) {
            if (track[i].journey != track[i + 1].journey) {
                continue;
            }
            const QPointF middle =
                (pixelOf(viewport, track[i].latitude, track[i].longitude) +
                 pixelOf(viewport, track[i + 1].latitude, track[i + 1].longitude)) /
                2;
            // Tolerance 12 allows for blending along the line while still telling the two
            // journeys' colours apart.
            QVERIFY2(near(colourAt(picture, middle),
                          render::journeyColour(track[i].mode, track[i].journey), 12),
                     qPrintable(QStringLiteral("segment %1").arg(i)));
        }
        // The photo's marker on its fix; away from the track the plain background.
        QVERIFY(near(colourAt(picture, pixelOf(viewport, 47.004, 8.040)), render::style::kPhotoFill,
                     30));
        // The point 47.030, 8.030 lies away from every segment and marker, so it must be the
        // background colour within 2.
        QVERIFY(near(colourAt(picture, pixelOf(viewport, 47.030, 8.030)),
                     render::style::kBackground, 2));
        // The largest zoom that fits: one more and the fixes would not.
        map::WorldBounds bounds;
        for (const Fix& fix : track) {
            bounds.include(map::project(fix.latitude, fix.longitude));
        }
        // The tool's zoom is the largest that fits: at one more zoom the box is wider than 640 or
        // taller than 480 pixels.
        QVERIFY(bounds.width() * map::worldPixels(viewport.zoom() + 1) > 640 ||
                bounds.height() * map::worldPixels(viewport.zoom() + 1) > 480);
    }

    // The filter's time window covers the whole log, so the landmark is drawn, and the expected
    // viewport is fitted to all six fixes.
    void drawsLandmarksAsPinsWhenTheViewHoldsThem() {
        const QString out = path(QStringLiteral("pins.png"));
        const Run run =
            render({path(QStringLiteral("log.nav")), out, QStringLiteral("--filter"),
                    QStringLiteral("window:2010/06/01 08:00:00..2010/06/01 09:00:00,0..200"),
                    QStringLiteral("--size"), QStringLiteral("800x600")});
        QCOMPARE(run.exitCode, 0);
        const QImage picture(out);
        const map::MapViewport viewport =
            expectedViewport({std::begin(kFixes), std::end(kFixes)}, 800, 600);
        // The pin stands on its point: its head lies ten pixels above the landmark.
        const QPointF tip = pixelOf(viewport, 47.020, 8.010);
        // The tip of the pin is on the landmark's pixel, and its fill is checked ten pixels
        // straight up from it.
        QVERIFY(near(colourAt(picture, tip - QPointF(0, 10)), render::style::kPinFill, 30));
    }

    // Runs twice with the same arguments: first against the local server, then with the server
    // stopped, when the picture can only come from the kept tiles.
    void drawsTheTilesItFetchesAndKeepsThem() {
        LocalTileServer server;
        QVERIFY(server.start());
        const QString out = path(QStringLiteral("tiles.png"));
        const QStringList arguments = {path(QStringLiteral("log.nav")), out,
                                       QStringLiteral("--size"),        QStringLiteral("600x400"),
                                       QStringLiteral("--tiles"),       server.urlTemplate()};
        const Run run = render(arguments);
        QCOMPARE(run.exitCode, 0);
        const std::vector<Fix> track(std::begin(kFixes), std::end(kFixes) - 1);
        const map::MapViewport viewport = expectedViewport(track, 600, 400);
        std::set<QString> expected;
        // The set of tiles the tool asks for must equal, with no extra or missing ones, the tiles
        // the viewport shows, written as /zoom/x/y.png.
        for (const map::TileId& tile : map::visibleTiles(viewport)) {
            expected.insert(QStringLiteral("/%1/%2/%3.png").arg(tile.zoom).arg(tile.x).arg(tile.y));
        }
        QCOMPARE(std::set<QString>(server.requestedPaths.begin(), server.requestedPaths.end()),
                 expected);
        // The server must never have seen more than two connections open at once, and the first
        // request's user agent must start with Corvane/.
        QVERIFY(server.mostConnections <= 2);
        QVERIFY(server.userAgents.value(0).startsWith("Corvane/"));
        // Pixel (3, 3) of the picture is the world pixel origin + 3; dividing by the 256-pixel
        // tile size finds its tile, so an origin x of 1000.5 gives floor(1003.5 / 256) = 3.
        const auto cornerColour = [&] {
            const map::ScreenPoint corner = viewport.origin();
            const int column = static_cast<int>(std::floor((corner.x + 3) / 256));
            const int row = static_cast<int>(std::floor((corner.y + 3) / 256));
            return LocalTileServer::colourOf(viewport.zoom(), column, row);
        };
        QVERIFY(near(QImage(out).pixelColor(3, 3), cornerColour(), 3));

        // Offline, the tiles kept from the first run are drawn.
        server.stop();
        // Removing the first picture makes the second check read a new file.
        QFile::remove(out);
        const Run offline = render(arguments);
        QCOMPARE(offline.exitCode, 0);
        QVERIFY(near(QImage(out).pixelColor(3, 3), cornerColour(), 3));
    }

    void drawsTheProfileOfTheQuantityAsked() {
        // One run per quantity; each checks the profile colour of the quantity asked and the
        // absence of the other's.
        for (const char* quantity : {"altitude", "speed"}) {
            const QString out = path(QStringLiteral("%1.png").arg(QLatin1String(quantity)));
            const Run run = render({path(QStringLiteral("log.nav")), out,
                                    QStringLiteral("--profile"), QLatin1String(quantity),
                                    QStringLiteral("--size"), QStringLiteral("400x200")});
            QCOMPARE(run.exitCode, 0);
            const QImage picture(out);
            QCOMPARE(picture.size(), QSize(400, 200));
            const bool altitude = QLatin1String(quantity) == QLatin1String("altitude");
            int drawn = 0;
            int other = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor colour = picture.pixelColor(x, y);
                    // Counts the pixels within 8 of the asked quantity's colour and, in the same
                    // pass, those within 8 of the other quantity's colour.
                    drawn += near(colour,
                                  altitude ? render::style::kAltitude : render::style::kSpeed, 8);
                    other += near(colour,
                                  altitude ? render::style::kSpeed : render::style::kAltitude, 8);
                }
            }
            // More than 100 pixels of the profile's colour and none of the other's.
            QVERIFY2(drawn > 100, quantity);
            QCOMPARE(other, 0);
        }
    }

    // An existing file holding "before" is the output for every refusal; after all eight runs it
    // must still hold exactly those bytes.
    void refusesWhatItCannotDrawAndKeepsAnExistingPicture() {
        const QString out = path(QStringLiteral("kept.png"));
        QFile kept(out);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("before");
        kept.close();
        struct Refusal {
            QStringList arguments;
            int exitCode;
            const char* says;
        };
        const QString log = path(QStringLiteral("log.nav"));
        // Exit code 2 goes with wrong arguments, 1 with a log that yields no positioned fix (a
        // filter on kind 7 that matches none, or a missing file) and with an output file that
        // cannot be created; each message must hold the quoted words.
        const Refusal refusals[] = {
            {{log, out, QStringLiteral("--size"), QStringLiteral("10x10")}, 2, "16 to 8192"},
            {{log, out, QStringLiteral("--size"), QStringLiteral("800")}, 2, "WIDTHxHEIGHT"},
            {{log, out, QStringLiteral("--tiles"), QStringLiteral("file:///tmp/{z}/{x}/{y}.png")},
             2,
             "http:// or https://"},
            {{log, out, QStringLiteral("--profile"), QStringLiteral("height")},
             2,
             "altitude or speed"},
            {{log}, 2, "a log file and an output file"},
            {{log, out, QStringLiteral("--filter"), QStringLiteral("kind:7"),
              QStringLiteral("--tiles"), QStringLiteral("none")},
             1,
             "holds no fix with a position"},
            {{path(QStringLiteral("missing.nav")), out}, 1, "holds no fix with a position"},
            {{log, path(QStringLiteral("no/such/folder/out.png"))}, 1, "Cannot create file"},
        };
        for (const Refusal& refusal : refusals) {
            const Run run = render(refusal.arguments);
            QCOMPARE(run.exitCode, refusal.exitCode);
            QVERIFY2(run.err.contains(QLatin1String(refusal.says)), qPrintable(run.err));
        }
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("before"));
    }
};

// A main without a GUI application is enough, since the test only starts processes and reads
// images.
QTEST_GUILESS_MAIN(RenderCommandTest)
#include "render_command_test.moc"
