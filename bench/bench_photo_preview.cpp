// The preview of a mapping run over 1,000 photos beside the write of the same photos. The preview
// lists the folder, reads every capture time (several photos at once, on workers) and matches each
// photo to its fix, writing nothing: the window shows it as the table the user checks before
// "Write tags". The write then tags every photo the preview mapped, from fresh copies each time.
// Real time is the figure to compare; CPU time is the whole process's, workers included. The
// photos (640x480, on a camera clock eight hours ahead of the log, matched with the offset
// -8:00:00) and a log covering them are made once with the generators of tools/ and kept in
// CORVANE_BENCH_DIR (default /tmp/corvane-bench-preview).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "geotag/camera_offset.h"
#include "geotag/mapping_plan.h"
#include "geotag/mapping_records.h"
#include "geotag/mapping_run.h"
#include "tracklog/log_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoCount = 1000;
// Photos come every 37 s from the log's start; journeys pause now and then, so the log runs long.
constexpr int kLogFixes = 60000;

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (const char c : path.string()) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

struct BenchData {
    fs::path originals;
    fs::path work;
    fs::path log;
};

const BenchData& benchData() {
    static const BenchData data = [] {
        const char* folder = std::getenv("CORVANE_BENCH_DIR");
        const fs::path root = folder != nullptr ? folder : "/tmp/corvane-bench-preview";
        BenchData d{root / "originals", root / "work", root / "log.nav"};
        const fs::path tools = CORVANE_TOOLS_DIR;
        fs::create_directories(root);
        if (!fs::exists(d.log)) {
            run("python3 " + quoted(tools / "gen_log.py") + " " + std::to_string(kLogFixes) + " " +
                quoted(d.log));
        }
        if (!fs::exists(d.originals / "IMG_1000.jpg")) {
            run(quoted(tools / "gen_photos.sh") + " " + std::to_string(kPhotoCount) + " " +
                quoted(d.originals) + " >/dev/null");
        }
        return d;
    }();
    return data;
}

const corvane::GeotagOptions& options() {
    static const corvane::GeotagOptions camera{corvane::parseCameraOffset("-8:00:00")};
    return camera;
}

// What choosing a folder shows: its photos in order, each with its capture time and fix.
std::vector<corvane::PhotoMappingResult> preview(const corvane::LogStore& store,
                                                 const fs::path& folder) {
    std::vector<fs::path> photos;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        photos.push_back(entry.path());
    }
    std::sort(photos.begin(), photos.end());
    const std::atomic<bool> active{true};
    const auto captures = corvane::readPhotoCaptures(photos, active, nullptr);
    return corvane::planMapping(store, *captures, options(), corvane::RecordBasis::ClearedView);
}

void reportPhotos(benchmark::State& state, const std::vector<corvane::PhotoMappingResult>& plan) {
    state.counters["photos"] = static_cast<double>(plan.size());
    state.counters["mapped"] = static_cast<double>(
        std::count_if(plan.begin(), plan.end(), [](const corvane::PhotoMappingResult& result) {
            return result.outcome == corvane::PhotoOutcome::Mapped;
        }));
}

void BM_PreviewPhotos(benchmark::State& state) {
    const BenchData& data = benchData();
    corvane::LogStore store;
    store.load(data.log);
    std::vector<corvane::PhotoMappingResult> plan;
    for (auto _ : state) {
        plan = preview(store, data.originals);
    }
    reportPhotos(state, plan);
}

void BM_WritePreviewedPhotos(benchmark::State& state) {
    const BenchData& data = benchData();
    corvane::LogStore store;
    store.load(data.log);
    std::vector<corvane::PhotoMappingResult> written;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data.work);
        fs::copy(data.originals, data.work);
        run("sync");
        const std::vector<corvane::PhotoMappingResult> plan = preview(store, data.work);
        state.ResumeTiming();
        const std::atomic<bool> active{true};
        written = corvane::writePlannedPhotos(store, plan, active, nullptr).results;
        state.PauseTiming();
        corvane::deleteAllMapping(store);
        state.ResumeTiming();
    }
    reportPhotos(state, written);
}

BENCHMARK(BM_PreviewPhotos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(BM_WritePreviewedPhotos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
