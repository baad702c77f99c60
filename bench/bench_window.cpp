// How long the window's event loop is busy for the actions a user takes on a large log: start-up
// (load, tree), selecting tree nodes, "Filtering", and scrolling the grid. Each measured time is
// one stall of the UI thread. The log comes from CORVANE_BENCH_LOG (see bench/log_load.sh for
// making one with the shared generator).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "main_window.h"
#include "parameters_dialog.h"
#include "tdm_kestor.h"
#include "window_bench_dialogs.h"
#include "window_benchmark_main.h"

using namespace corvane::app;

namespace {

struct LoadedWindow {
    LoadedWindow() {
        const char* log = std::getenv("CORVANE_BENCH_LOG");
        if (log == nullptr) {
            throw std::runtime_error("CORVANE_BENCH_LOG must name a log file");
        }
        std::filesystem::copy_file(
            log, std::filesystem::path(folder.path().toStdString()) / "gps_log.nav");
        TdmKestor::Environment environment;
        environment.workingDirectory = folder.path().toStdString();
        environment.settingsFile = folder.filePath(QStringLiteral("corvane.conf"));
        dm = std::make_unique<TdmKestor>(environment);
        window = std::make_unique<TFrmMain>(*dm, parameters, dialogs);
    }
    // The load alone, then the first showing (tree and first journey).
    void start(benchmark::State& state) {
        QElapsedTimer clock;
        clock.start();
        dm->DataModuleCreate();
        const double load = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        window->show();
        QApplication::processEvents();
        state.counters["load_ms"] = load;
        state.counters["show_ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6 - load;
    }

    QTemporaryDir folder;
    corvane::bench::RefusingDialogs dialogs;
    TFrmParameters parameters;
    std::unique_ptr<TdmKestor> dm;
    std::unique_ptr<TFrmMain> window;
};

// Runs action, then lets the window paint: the whole is one stall of the event loop.
template <typename Action>
void measureStalls(benchmark::State& state, Action&& action) {
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        action();
        QApplication::processEvents();
        const double stall = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, stall);
        state.SetIterationTime(stall / 1000.0);
    }
    state.counters["longest_stall_ms"] = longest;
}

void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        LoadedWindow loaded;
        loaded.start(state);
    }
}

void BM_SelectTreeNode(benchmark::State& state) {
    LoadedWindow loaded;
    loaded.start(state);
    QTreeWidget* tree = loaded.window->TreeView1;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* journey = tree->currentItem();
    bool all = true;
    measureStalls(state, [&] {
        tree->setCurrentItem(all ? root : journey);
        all = !all;
    });
    state.counters["fixes"] = static_cast<double>(loaded.dm->CDSKestor.allFixes().size());
}

void BM_Filtering(benchmark::State& state) {
    LoadedWindow loaded;
    loaded.start(state);
    TFrmMain& window = *loaded.window;
    window.TreeView1->setCurrentItem(window.TreeView1->topLevelItem(0));
    measureStalls(state, [&] {
        // The whole log's span and every speed: the window keeps every fix.
        window.DatePickerStart->setDate(QDate(1900, 1, 1));
        window.DatePickerEnd->setDate(QDate(3999, 12, 31));
        window.ComboBoxSpeedLower->setCurrentText(QStringLiteral("0"));
        window.ComboBoxSpeedOver->setCurrentText(QStringLiteral("200"));
        window.ButtonFilteringClick();
    });
    state.counters["rows"] = window.DBGrid1->model()->rowCount();
}

void BM_ScrollGrid(benchmark::State& state) {
    LoadedWindow loaded;
    loaded.start(state);
    TFrmMain& window = *loaded.window;
    window.TreeView1->setCurrentItem(window.TreeView1->topLevelItem(0));
    QScrollBar* bar = window.DBGrid1->verticalScrollBar();
    std::mt19937 random(7);
    measureStalls(state, [&] {
        bar->setValue(std::uniform_int_distribution<int>(0, bar->maximum())(random));
        window.DBGrid1->viewport()->repaint();
    });
}

BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SelectTreeNode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Filtering)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ScrollGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
