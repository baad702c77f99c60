// The track window over a large log: the frame time while panning the map, how long a pan takes
// until the lines that came into sight are drawn, the time from a tree selection to the redrawn
// map, and `corvane-cli render` of the whole log without tiles. The log comes from
// CORVANE_BENCH_LOG (1,000,000 fixes: bench/log_load.sh shows how tools/gen_log.py makes one);
// without it one is generated. Map tiles are off ("none"): the network is not what is measured.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "main_window.h"
#include "map/track_sample.h"
#include "parameters_dialog.h"
#include "scripted_dialogs.h"
#include "tdm_kestor.h"
#include "track_map_widget.h"
#include "track_window.h"
#include "window_benchmark_main.h"

using namespace corvane::app;

namespace {

// The log of CORVANE_BENCH_LOG, or one of a million fixes made once per run.
std::filesystem::path benchLog() {
    if (const char* log = std::getenv("CORVANE_BENCH_LOG")) {
        return log;
    }
    static QTemporaryDir folder;
    const std::filesystem::path made = folder.filePath(QStringLiteral("log.nav")).toStdString();
    if (!std::filesystem::exists(made)) {
        const int status =
            QProcess::execute(QStringLiteral("python3"),
                              {QStringLiteral(CORVANE_TOOLS_DIR "/gen_log.py"),
                               QStringLiteral("1000000"), QString::fromStdString(made.string())});
        if (status != 0) {
            throw std::runtime_error("tools/gen_log.py failed");
        }
    }
    return made;
}

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 120000);
}

// The application with the whole log in view and the track window open on it.
struct TrackOnLargeLog {
    TrackOnLargeLog() {
        std::filesystem::copy_file(
            benchLog(), std::filesystem::path(folder.path().toStdString()) / "gps_log.nav");
        TdmKestor::Environment environment;
        environment.workingDirectory = folder.path().toStdString();
        environment.settingsFile = folder.filePath(QStringLiteral("corvane.conf"));
        dm = std::make_unique<TdmKestor>(environment);
        window = std::make_unique<TFrmMain>(*dm, parameters, dialogs);
        dm->DataModuleCreate();
        dm->TileUrlTemplate = QStringLiteral("none");
        window->show();
        window->TreeView1->setCurrentItem(window->TreeView1->topLevelItem(0));
        window->ButtonTrackClick();
        track = window->trackWindow();
        track->resize(1200, 800);
        if (!waitUntilDrawn()) {
            throw std::runtime_error("the track window did not finish drawing");
        }
    }

    bool waitUntilDrawn() {
        return waitFor([this] {
            return !track->updating() && track->map()->track() != nullptr &&
                   track->map()->complete();
        });
    }

    QTemporaryDir folder;
    // Nothing asks anything while the map is used: a dialog would stop the run loudly.
    test::ScriptedDialogs dialogs;
    TFrmParameters parameters;
    std::unique_ptr<TdmKestor> dm;
    std::unique_ptr<TFrmMain> window;
    TrackWindow* track = nullptr;
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5))];
}

// A user's drag, one frame per mouse move: the map moves a few pixels and repaints at once. The
// lines that come into sight are drawn on workers and appear in a later frame; the frame itself
// only places finished pieces. Zoomed one level in from "fit to view", where the whole log's
// lines fill the map.
void BM_PanFrame(benchmark::State& state) {
    TrackOnLargeLog app;
    TrackMapWidget* map = app.track->map();
    map->fitToView();
    const auto viewport = map->viewport();
    map->zoomBy(1, QPoint(map->width() / 2, map->height() / 2));
    app.waitUntilDrawn();
    std::vector<double> frames;
    double angle = 0;
    for (auto _ : state) {
        // A slow circle, so the drag keeps uncovering new ground.
        angle += 0.02;
        const QPoint step(static_cast<int>(std::lround(8 * std::cos(angle))),
                          static_cast<int>(std::lround(8 * std::sin(angle))));
        QElapsedTimer clock;
        clock.start();
        map->panBy(step);
        map->repaint();
        frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // What a user's event loop does between two moves: the finished pieces arrive.
        QCoreApplication::processEvents();
    }
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["worst_ms"] = *std::max_element(frames.begin(), frames.end());
    state.counters["zoom"] = viewport.zoom() + 1;
    state.counters["fixes"] = static_cast<double>(app.dm->CDSKestor.recordCount());
}

// How long the workers take to draw every line tile of a screen from scratch: the longest a
// part of the map can stay without its lines after a pan (a jump of a whole screen).
void BM_LinesOfAFreshScreen(benchmark::State& state) {
    TrackOnLargeLog app;
    TrackMapWidget* map = app.track->map();
    map->fitToView();
    map->zoomBy(1, QPoint(map->width() / 2, map->height() / 2));
    app.waitUntilDrawn();
    std::shared_ptr<const corvane::map::TrackGeometry> geometry = map->trackShared();
    for (auto _ : state) {
        // The same view again: the drawn tiles are forgotten, the simplified lines are kept.
        map->setTrack(geometry, false);
        if (!app.waitUntilDrawn()) {
            state.SkipWithError("the map was not drawn");
        }
    }
}

// From a click on a tree node to the map showing the new view's lines.
void BM_TreeSelectionToRedrawnMap(benchmark::State& state) {
    TrackOnLargeLog app;
    QTreeWidget* tree = app.window->TreeView1;
    QTreeWidgetItem* all = tree->topLevelItem(0);
    QTreeWidgetItem* kind = all->child(0);
    bool showAll = false;
    for (auto _ : state) {
        tree->setCurrentItem(showAll ? all : kind);
        showAll = !showAll;
        if (!app.waitUntilDrawn()) {
            state.SkipWithError("the map was not drawn");
        }
    }
}

// The part of a view change the window's thread pays: copying what the map and the profile read
// of the view, so that the workers never touch the log.
void BM_CopyView(benchmark::State& state) {
    TrackOnLargeLog app;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corvane::map::copyView(app.dm->CDSKestor));
    }
    state.counters["fixes"] = static_cast<double>(app.dm->CDSKestor.recordCount());
}

// The batch tool's picture of the whole log, loading included, as a user runs it.
void BM_RenderCommand(benchmark::State& state) {
    const QString log = QString::fromStdString(benchLog().string());
    QTemporaryDir folder;
    for (auto _ : state) {
        const int status = QProcess::execute(
            QStringLiteral(CORVANE_CLI),
            {QStringLiteral("render"), log, folder.filePath(QStringLiteral("map.png")),
             QStringLiteral("--tiles"), QStringLiteral("none"), QStringLiteral("--size"),
             QStringLiteral("1600x1200")});
        if (status != 0) {
            state.SkipWithError("corvane-cli render failed");
        }
    }
}

BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(600);
BENCHMARK(BM_LinesOfAFreshScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_TreeSelectionToRedrawnMap)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);
BENCHMARK(BM_CopyView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RenderCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
