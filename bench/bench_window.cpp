// How long the window's UI thread stalls for the actions a user takes on a large log: start-up,
// selecting tree nodes, "Filtering", "POI", "Open file", and scrolling the grid. An action runs
// until the window shows its result (work handed to a worker included); meanwhile a timer firing
// every millisecond on the UI thread measures each time the event loop did not turn. Every
// iteration reports its longest stall: the benchmark's time is their mean (manual time), and the
// counters give the worst one, how many stalls passed 100 ms, and the mean time until the result
// was shown. The log comes from CORVANE_BENCH_LOG (tools/gen_log.py 5000000 LOG makes one);
// CORVANE_BENCH_PRINT_STALLS_MS=N prints every stall longer than N ms as it happens.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "application_startup.h"
#include "background_job.h"
#include "log_table_model.h"
#include "main_window.h"
#include "parameters_dialog.h"
#include "tdm_kestor.h"
#include "window_bench_dialogs.h"
#include "window_benchmark_main.h"

using namespace corvane::app;

namespace {

constexpr double kStallLimitMs = 100;

// Answers "Open file" with the benchmark's log and takes its "File Loaded" notice; anything else
// the window asks or tells would be a fault.
class BenchDialogs : public corvane::bench::RefusingDialogs {
public:
    QString logToOpen;

    void notify(QWidget* parent, const QString& text, const QString& caption, Icon icon) override {
        if (text != QLatin1String(TdmKestor::kFileLoadedMessage)) {
            RefusingDialogs::notify(parent, text, caption, icon);
        }
    }
    std::optional<FileChoice> openFile(QWidget*, const QString&, const QString&) override {
        return FileChoice{logToOpen, 1};
    }
};

QString benchLog() {
    const char* log = std::getenv("CORVANE_BENCH_LOG");
    if (log == nullptr) {
        throw std::runtime_error("CORVANE_BENCH_LOG must name a log file");
    }
    return QString::fromLocal8Bit(log);
}

// The window has shown the result of the last action: no work on the log is still under way.
bool windowSettled(TFrmMain& window) {
    return window.isVisible() && !window.viewJob().isRunning() && window.gridModel()->complete();
}

// Measures the stalls of the UI thread while actions run, and reports them as the benchmark's
// figures.
class StallMeter {
public:
    StallMeter(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {
        if (const char* limit = std::getenv("CORVANE_BENCH_PRINT_STALLS_MS")) {
            printLimit_ = std::atof(limit);
        }
        beat_.setTimerType(Qt::PreciseTimer);
        beat_.setInterval(1);
        QObject::connect(&beat_, &QTimer::timeout, [this] { turn(); });
    }
    ~StallMeter() {
        state_.counters["worst_stall_ms"] = worst_;
        state_.counters["stalls_over_100ms"] = stallsOverLimit_;
        state_.counters["shown_after_ms"] =
            benchmark::Counter(shownAfterTotal_ / std::max(actions_, 1));
    }

    // Runs action, then the event loop until shown() holds and a few turns after it, so that the
    // window has painted; the iteration's time is the longest stall in between.
    template <typename Action, typename Shown>
    void measure(Action&& action, Shown&& shown) {
        clock_.start();
        lastTurn_ = 0;
        longest_ = 0;
        beat_.start();
        action();
        while (!shown()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        shownAfterTotal_ += static_cast<double>(clock_.elapsed());
        ++actions_;
        for (const qint64 until = clock_.elapsed() + 20; clock_.elapsed() < until;) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        beat_.stop();
        turn();
        worst_ = std::max(worst_, longest_);
        state_.SetIterationTime(longest_ / 1000.0);
    }

private:
    void turn() {
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        const double stall = now - lastTurn_;
        longest_ = std::max(longest_, stall);
        stallsOverLimit_ += stall > kStallLimitMs ? 1 : 0;
        if (printLimit_ > 0 && stall > printLimit_) {
            std::fprintf(stderr, "%s: stall of %.1f ms ending %.1f ms after the action began\n",
                         name_.c_str(), stall, now);
        }
        lastTurn_ = now;
    }

    benchmark::State& state_;
    std::string name_;
    // CORVANE_BENCH_PRINT_STALLS_MS: every stall longer than this is printed as it happens.
    double printLimit_ = 0;
    QTimer beat_;
    QElapsedTimer clock_;
    double lastTurn_ = 0;
    double longest_ = 0;
    double worst_ = 0;
    int stallsOverLimit_ = 0;
    int actions_ = 0;
    double shownAfterTotal_ = 0;
};

// The application as it starts in a folder whose gps_log.nav is the benchmark's log.
struct StartedApplication {
    StartedApplication() {
        std::filesystem::copy_file(
            benchLog().toStdString(),
            std::filesystem::path(folder.path().toStdString()) / TdmKestor::kDefaultLogName);
        ApplicationStartup::Options options;
        options.environment.workingDirectory = folder.path().toStdString();
        options.environment.settingsFile = folder.filePath(QStringLiteral("corvane.conf"));
        options.environment.viewerPaths = {};
        options.splashMilliseconds = 0;
        // Not the first start: that one writes the default settings as well.
        TdmKestor(options.environment).DataModuleCreateSettings();
        dialogs.logToOpen = benchLog();
        startup = std::make_unique<ApplicationStartup>(options, dialogs);
    }
    TFrmMain& window() const { return *startup->mainWindow(); }
    // The window is up and shows the log's tree and first journey.
    bool shown() const {
        return startup->mainWindow() != nullptr && windowSettled(window()) &&
               window().TreeView1->topLevelItemCount() > 0;
    }
    void startAndWait() {
        startup->start();
        while (!shown()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    QTemporaryDir folder;
    BenchDialogs dialogs;
    std::unique_ptr<ApplicationStartup> startup;
};

QTreeWidgetItem* treeNode(const TFrmMain& window, const QString& text) {
    const auto found = window.TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty()) {
        throw std::runtime_error("no tree node " + text.toStdString());
    }
    return found.first();
}

void BM_StartUp(benchmark::State& state) {
    StallMeter meter(state, "StartUp");
    for (auto _ : state) {
        StartedApplication application;
        meter.measure([&] { application.startup->start(); }, [&] { return application.shown(); });
    }
}

// Cycles through the root, both kinds and the first journey.
void BM_SelectTreeNode(benchmark::State& state) {
    StartedApplication application;
    application.startAndWait();
    TFrmMain& window = application.window();
    const QList<QTreeWidgetItem*> nodes = {
        treeNode(window, QStringLiteral("All")), treeNode(window, QStringLiteral("1")),
        treeNode(window, QStringLiteral("2")), window.TreeView1->currentItem()};
    int next = 0;
    StallMeter meter(state, "SelectTreeNode");
    for (auto _ : state) {
        QTreeWidgetItem* node = nodes[next++ % nodes.size()];
        meter.measure([&] { window.TreeView1->setCurrentItem(node); },
                      [&] { return windowSettled(window); });
    }
    state.counters["fixes"] =
        static_cast<double>(application.startup->dataModule()->CDSKestor.allFixes().size());
}

void BM_Filtering(benchmark::State& state) {
    StartedApplication application;
    application.startAndWait();
    TFrmMain& window = application.window();
    StallMeter meter(state, "Filtering");
    for (auto _ : state) {
        meter.measure(
            [&] {
                // The whole log's span and every speed: the window keeps every fix.
                window.DatePickerStart->setDate(QDate(1900, 1, 1));
                window.DatePickerEnd->setDate(QDate(3999, 12, 31));
                window.ComboBoxSpeedLower->setCurrentText(QStringLiteral("0"));
                window.ComboBoxSpeedOver->setCurrentText(QStringLiteral("200"));
                window.ButtonFilteringClick();
            },
            [&] { return windowSettled(window); });
    }
    state.counters["rows"] = window.DBGrid1->model()->rowCount();
}

void BM_Landmarks(benchmark::State& state) {
    StartedApplication application;
    application.startAndWait();
    TFrmMain& window = application.window();
    StallMeter meter(state, "Landmarks");
    for (auto _ : state) {
        meter.measure([&] { window.ButtonLandmarkClick(); }, [&] { return windowSettled(window); });
    }
    state.counters["rows"] = window.DBGrid1->model()->rowCount();
}

// "Open file" on the log itself; the reload after a download takes the same way.
void BM_OpenFile(benchmark::State& state) {
    StartedApplication application;
    application.startAndWait();
    TFrmMain& window = application.window();
    StallMeter meter(state, "OpenFile");
    for (auto _ : state) {
        meter.measure([&] { window.ButtonOpenFileClick(); }, [&] { return windowSettled(window); });
    }
}

void BM_ScrollGrid(benchmark::State& state) {
    StartedApplication application;
    application.startAndWait();
    TFrmMain& window = application.window();
    window.TreeView1->setCurrentItem(window.TreeView1->topLevelItem(0));
    while (!windowSettled(window)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QScrollBar* bar = window.DBGrid1->verticalScrollBar();
    std::mt19937 random(7);
    StallMeter meter(state, "ScrollGrid");
    for (auto _ : state) {
        meter.measure(
            [&] {
                bar->setValue(std::uniform_int_distribution<int>(0, bar->maximum())(random));
                window.DBGrid1->viewport()->repaint();
            },
            [&] { return windowSettled(window); });
    }
}

BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SelectTreeNode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_Filtering)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Landmarks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ScrollGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    return runWindowBenchmarks(argc, argv);
}
