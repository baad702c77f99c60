// An instrumented run of the photo panel on large folders (not a Google Benchmark: it measures the
// UI thread while the window works). It prints the time to the first screen of thumbnails after a
// folder is chosen, the longest stall of the event loop while the rest load, and the time of an
// automatic mapping run, to compare with `corvane-cli geotag` on the same photos.
// usage: photo_panel_timing WORK_FOLDER (holding gps_log.nav) BIG_PHOTO_FOLDER MAPPING_FOLDER
// (make the folders with tools/gen_photos.sh --camera 1000 and 200, photos named
// IMG_0001.jpg...)
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <memory>

#include "background_job.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "scripted_dialogs.h"
#include "tdm_kestor.h"
#include "thumbnail_browser.h"
#include "thumbnail_model.h"

using namespace corvane::app;

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: photo_panel_timing WORK_FOLDER BIG_PHOTO_FOLDER MAPPING_FOLDER\n");
        return 2;
    }
    Q_INIT_RESOURCE(icons);
    const QString work = QString::fromLocal8Bit(argv[1]);
    const QString bigFolder = QString::fromLocal8Bit(argv[2]);
    const QString mapFolder = QString::fromLocal8Bit(argv[3]);
    test::ScriptedDialogs dialogs;
    TdmKestor::Environment environment;
    environment.workingDirectory = work.toStdString();
    environment.settingsFile = work + "/settings/corvane.conf";
    environment.viewerPaths = {};
    TdmKestor dm(environment);
    TFrmParameters parameters;
    TFrmMain window(dm, parameters, dialogs);
    dm.DataModuleCreate();
    window.show();
    QTest::qWait(300);

    QElapsedTimer clock;
    qint64 lastTick = 0, maxGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        maxGap = std::max(maxGap, now - lastTick);
        lastTick = now;
    });
    ThumbnailBrowser& browser = *window.ImageEnMView1;
    ThumbnailModel& model = *browser.thumbnails();
    qint64 firstScreen = -1;
    const auto visibleLoaded = [&] {
        int visible = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect rect = browser.visualRect(model.index(row));
            if (!rect.intersects(browser.viewport()->rect()))
                continue;
            ++visible;
            if (!model.index(row).data(ThumbnailModel::kLoadedRole).toBool())
                return 0;
        }
        return visible;
    };
    int visibleCount = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] {
        if (firstScreen < 0 && (visibleCount = visibleLoaded()) > 0)
            firstScreen = clock.elapsed();
    });

    dialogs.openAnswers = {DialogProvider::FileChoice{QDir(bigFolder).filePath("IMG_0001.jpg"), 1}};
    clock.start();
    ticker.start();
    window.ButtonOpenPhoto->click();
    const qint64 clickTime = clock.elapsed();
    lastTick = clickTime;
    maxGap = 0;
    while (model.loadedCount() < model.rowCount())
        QTest::qWait(5);
    const qint64 allLoaded = clock.elapsed();
    ticker.stop();
    std::printf(
        "folder: %d images; click handler %lld ms; first screen (%d thumbnails) %lld ms; "
        "all loaded %lld ms; longest UI stall while loading %lld ms\n",
        model.rowCount(), clickTime, visibleCount, firstScreen, allLoaded, maxGap);

    // Mapping: all fixes in view, the folder's thumbnails already loaded.
    window.TreeView1->setCurrentItem(window.TreeView1->topLevelItem(0));
    dialogs.openAnswers = {DialogProvider::FileChoice{QDir(mapFolder).filePath("IMG_0001.jpg"), 1}};
    window.ButtonOpenPhoto->click();
    while (model.loadedCount() < model.rowCount())
        QTest::qWait(5);
    std::printf("view %zu fixes, %d photos\n", dm.CDSKestor.recordCount(), model.rowCount());
    const auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    };
    const double cpuBefore = cpuMs();
    QElapsedTimer mapping;
    std::atomic<qint64> firstDone{-1}, lastDone{-1};
    window.setMappingObserver([&](std::size_t done, std::size_t) {
        if (done == 1)
            firstDone = mapping.elapsed();
        lastDone = mapping.elapsed();
    });
    mapping.start();
    window.ButtonPhotoMapping->click();
    while (window.mappingJob().isRunning())
        QTest::qWait(1);
    std::printf("first photo %lld ms, last photo %lld ms\n", firstDone.load(), lastDone.load());
    std::printf("mapping run %lld ms, CPU %.0f ms\n%s\n", mapping.elapsed(), cpuMs() - cpuBefore,
                qPrintable(dialogs.shown.last().left(200)));
    return 0;
}
