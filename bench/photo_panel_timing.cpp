// An instrumented run of the photo panel on large folders (not a Google Benchmark: it measures the
// UI thread while the window works). It prints the time to the first screen of thumbnails after a
// folder is chosen, the longest stall of the event loop while the rest load, and the time of an
// automatic mapping run (from the click to its summary, with the processor time of the process),
// to compare with `corvane-cli geotag` on the same photos.
// usage: photo_panel_timing WORK_FOLDER (holding gps_log.nav) BIG_PHOTO_FOLDER MAPPING_FOLDER
// (make the folders with tools/gen_photos.sh --camera 1000 and 200, photos named
// IMG_0001.jpg...)
#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "background_job.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "scripted_dialogs.h"
#include "tdm_kestor.h"
#include "thumbnail_browser.h"
#include "thumbnail_model.h"

using namespace corvane::app;

namespace {

// Says when the mapping's summary comes up: the end of a run as the user sees it.
struct TimedDialogs : test::ScriptedDialogs {
    std::function<void()> summaryShown;

    void showMappingSummary(QWidget* parent, const MappingSummary& summary, const QString& caption,
                            Icon icon) override {
        ScriptedDialogs::showMappingSummary(parent, summary, caption, icon);
        if (summaryShown) {
            summaryShown();
        }
    }
};

}  // namespace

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
    TimedDialogs dialogs;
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
    while (window.viewJob().isRunning())
        QTest::qWait(5);
    dialogs.openAnswers = {DialogProvider::FileChoice{QDir(mapFolder).filePath("IMG_0001.jpg"), 1}};
    window.ButtonOpenPhoto->click();
    while (model.loadedCount() < model.rowCount())
        QTest::qWait(5);
    std::printf("view %zu fixes, %d photos\n", dm.CDSKestor.recordCount(), model.rowCount());
    // The run is timed from the click to its summary, and the process's processor time (every
    // thread, user and system) beside it, with an event loop that sleeps meanwhile.
    const auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
        return std::pair{ms(usage.ru_utime), ms(usage.ru_stime)};
    };
    // The photo shown large is still being decoded: the run starts once the process is idle.
    const auto processorMs = [&cpuMs] {
        const auto [user, system] = cpuMs();
        return user + system;
    };
    for (double before = -1; before < 0 || processorMs() - before > 5;) {
        before = processorMs();
        QTest::qWait(200);
    }
    QEventLoop untilSummary;
    qint64 summaryShown = -1;
    QElapsedTimer mapping;
    dialogs.summaryShown = [&] {
        summaryShown = mapping.elapsed();
        untilSummary.quit();
    };
    std::atomic<qint64> firstDone{-1}, lastDone{-1};
    window.setMappingObserver([&](std::size_t done, std::size_t) {
        if (done == 1)
            firstDone = mapping.elapsed();
        lastDone = mapping.elapsed();
    });
    const auto [userBefore, systemBefore] = cpuMs();
    mapping.start();
    window.ButtonPhotoMapping->click();
    untilSummary.exec();
    const auto [userAfter, systemAfter] = cpuMs();
    std::printf("first photo %lld ms, last photo %lld ms\n", firstDone.load(), lastDone.load());
    std::printf("mapping run %lld ms, CPU %.0f ms (user %.0f, system %.0f)\n%s\n", summaryShown,
                userAfter - userBefore + systemAfter - systemBefore, userAfter - userBefore,
                systemAfter - systemBefore, qPrintable(dialogs.shown.last().left(200)));
    return 0;
}
