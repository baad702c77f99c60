// Export throughput. The logs and photos come from the environment:
//   CORVANE_BENCH_LOG     a large log (1,000,000 fixes for the file exports; gen_log.py)
//   CORVANE_BENCH_KMZ_LOG a log for the KMZ export (100,000 fixes)
//   CORVANE_BENCH_PHOTOS  a folder of photos mapped onto that log (gen_photos.sh --camera 200)
// The peers are timed beside it: gpsbabel converting the same fixes from unicsv, and cp copying the
// photos (make the data with tools/gen_log.py --unicsv and tools/gen_photos.sh).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "export/file_export.h"
#include "export/kmz_export.h"
#include "export/private_temp_dir.h"
#include "tracklog/log_store.h"

namespace {

std::filesystem::path fromEnvironment(const char* variable) {
    const char* path = std::getenv(variable);
    if (path == nullptr) {
        throw std::runtime_error(std::string(variable) + " must be set (see bench_export.cpp)");
    }
    return path;
}

// Loading included, as "Save file" after opening a log would do it.
void BM_LoadAndExport(benchmark::State& state, std::string_view formatName) {
    const std::filesystem::path log = fromEnvironment("CORVANE_BENCH_LOG");
    const corvane::FileFormat& format = *corvane::fileFormatByName(formatName);
    const corvane::PrivateTempDir out;
    std::size_t fixes = 0;
    for (auto _ : state) {
        corvane::LogStore store;
        store.load(log);
        fixes = store.recordCount();
        corvane::exportViewToFile(store, format, out.path() / "trip", 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixes));
    state.counters["fixes"] = static_cast<double>(fixes);
}

// Maps every photo of the folder onto a fix, spread evenly over the log.
void mapPhotos(corvane::LogStore& store, const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> photos;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            photos.push_back(entry.path());
        }
    }
    const std::size_t step = store.recordCount() / (photos.size() + 1);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        store.moveTo((i + 1) * step);
        store.setField(corvane::Field::Path, corvane::FieldValue(photos[i].parent_path().string()));
        store.setField(corvane::Field::FileName,
                       corvane::FieldValue(photos[i].filename().string()));
    }
}

void BM_KmzExport(benchmark::State& state) {
    corvane::LogStore store;
    store.load(fromEnvironment("CORVANE_BENCH_KMZ_LOG"));
    mapPhotos(store, fromEnvironment("CORVANE_BENCH_PHOTOS"));
    const corvane::PrivateTempDir out;
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const auto result = corvane::exportViewToKmz(store, out.path() / "trip.kmz",
                                                     {"Corvane", 10, 8}, nullptr, cancel);
        if (!result.written()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
    }
    state.counters["archive_MB"] =
        static_cast<double>(std::filesystem::file_size(out.path() / "trip.kmz")) / 1e6;
}

BENCHMARK_CAPTURE(BM_LoadAndExport, nav, "nav")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, csv, "csv")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, gpx, "gpx")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, nmea, "nmea")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, kml, "kml")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_KmzExport)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
