// The preview of a mapping run over 1,000 photos beside the write of the same photos. The preview
// lists the folder, reads every capture time (several photos at once, on workers) and matches each
// photo to its fix, writing nothing: the window shows it as the table the user checks before
// "Write tags". The write then tags every photo the preview mapped, from fresh copies each time.
// Real time is the figure to compare; CPU time is the whole process's, workers included. The data
// is described in photo_preview_data.h; bench_window_preview times the same preview in the window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

#include "geotag/camera_offset.h"
#include "geotag/mapping_plan.h"
#include "geotag/mapping_records.h"
#include "geotag/mapping_run.h"
#include "photo_preview_data.h"
#include "tracklog/log_store.h"

namespace {

namespace fs = std::filesystem;
using corvane::bench::photoPreviewData;

const corvane::GeotagOptions& options() {
    static const corvane::GeotagOptions camera{
        corvane::parseCameraOffset(corvane::bench::kPreviewCameraOffset)};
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
    const corvane::bench::PhotoPreviewData& data = photoPreviewData();
    corvane::LogStore store;
    store.load(data.log);
    std::vector<corvane::PhotoMappingResult> plan;
    for (auto _ : state) {
        plan = preview(store, data.originals);
    }
    reportPhotos(state, plan);
}

void BM_WritePreviewedPhotos(benchmark::State& state) {
    const corvane::bench::PhotoPreviewData& data = photoPreviewData();
    corvane::LogStore store;
    store.load(data.log);
    std::vector<corvane::PhotoMappingResult> written;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data.work);
        fs::copy(data.originals, data.work);
        corvane::bench::run("sync");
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
