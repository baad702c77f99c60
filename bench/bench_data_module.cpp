// Filtering with and without statistics, building the journey tree and finding recorded photos
// over a large log. The log comes from the environment (CORVANE_BENCH_LOG), made with
// tools/gen_log.py:
//   python3 tools/gen_log.py 1000000 /tmp/log.nav
//   CORVANE_BENCH_LOG=/tmp/log.nav build/bench/bench_data_module
// The distances of the statistics are measured on two threads, so Time is wall-clock time and CPU
// counts every thread of the process. Fixes (or look-ups) per real second are items_per_second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tracklog/geo_distance.h"
#include "tracklog/journey_tree.h"
#include "tracklog/log_filter.h"
#include "tracklog/log_store.h"

namespace {

corvane::LogStore& benchStore() {
    static corvane::LogStore store = [] {
        const char* path = std::getenv("CORVANE_BENCH_LOG");
        if (path == nullptr) {
            throw std::runtime_error("CORVANE_BENCH_LOG must name a log file");
        }
        corvane::LogStore loaded;
        loaded.load(path);
        return loaded;
    }();
    return store;
}

void filterAllTrack(corvane::LogStore& store, corvane::JourneyStatistics& statistics) {
    corvane::FilterRange range;
    corvane::LogFiltering(store, corvane::FilterCriteria{}, corvane::kUnitKilometres, statistics,
                          range);
}

void countFixes(benchmark::State& state, std::size_t perIteration) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(perIteration));
}

// Every fix goes through the predicate; the accepted ones feed the statistics (distance by
// Andoyer's formula, times, speeds, heights).
void BM_LogFilteringWithStatistics(benchmark::State& state) {
    corvane::LogStore& store = benchStore();
    corvane::JourneyStatistics statistics;
    for (auto _ : state) {
        filterAllTrack(store, statistics);
        benchmark::DoNotOptimize(statistics.totalDistance);
    }
    countFixes(state, store.allFixes().size());
    state.counters["view"] = static_cast<double>(store.recordCount());
}

// The same view as the batch tool's exports and photo mapping build it.
void BM_LogFilteringWithoutStatistics(benchmark::State& state) {
    corvane::LogStore& store = benchStore();
    for (auto _ : state) {
        corvane::FilterRange range;
        corvane::LogFilteringWithoutStatistics(store, corvane::FilterCriteria{}, range);
        benchmark::DoNotOptimize(range.end);
    }
    countFixes(state, store.allFixes().size());
    state.counters["view"] = static_cast<double>(store.recordCount());
}

// The tree a load builds: over the view of all track fixes.
void BM_CreateDBTree(benchmark::State& state) {
    corvane::LogStore& store = benchStore();
    corvane::JourneyStatistics statistics;
    filterAllTrack(store, statistics);
    std::size_t nodes = 0;
    for (auto _ : state) {
        const corvane::BuiltJourneyTree built = corvane::CreateDBTree(store);
        nodes = built.tree.size();
        benchmark::DoNotOptimize(nodes);
    }
    countFixes(state, store.recordCount());
    state.counters["nodes"] = static_cast<double>(nodes);
}

// "Is this photo already recorded?" for state.range(0) photos recorded across the log, each
// asked once in letter cases of its own, plus as many names nobody holds. The first look-up after
// a load indexes the names (once per log, outside the timing); a mapping run asks once per photo.
void BM_FindRecordedPhotos(benchmark::State& state) {
    corvane::LogStore& store = benchStore();
    corvane::JourneyStatistics statistics;
    filterAllTrack(store, statistics);
    const auto photos = static_cast<std::size_t>(state.range(0));
    const std::size_t step = store.recordCount() / photos;
    for (std::size_t photo = 0; photo < photos; ++photo) {
        store.moveTo(photo * step);
        store.setField(corvane::Field::FileName,
                       corvane::FieldValue("img_" + std::to_string(photo) + ".jpg"));
    }
    store.locate(corvane::Field::FileName, "img_0.jpg");
    std::size_t found = 0;
    for (auto _ : state) {
        for (std::size_t photo = 0; photo < photos; ++photo) {
            found +=
                store.locate(corvane::Field::FileName, "IMG_" + std::to_string(photo) + ".JPG");
            found +=
                store.locate(corvane::Field::FileName, "new_" + std::to_string(photo) + ".jpg");
        }
    }
    if (found != photos * state.iterations()) {
        state.SkipWithError("a recorded photo was not found");
    }
    countFixes(state, 2 * photos);
}

BENCHMARK(BM_LogFilteringWithStatistics)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LogFilteringWithoutStatistics)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_CreateDBTree)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FindRecordedPhotos)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
