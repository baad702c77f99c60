// Filtering with statistics and building the journey tree over a large log. The log comes from
// the environment (CORVANE_BENCH_LOG), made with tools/gen_log.py:
//   python3 tools/gen_log.py 1000000 /tmp/log.nav
//   CORVANE_BENCH_LOG=/tmp/log.nav build/bench/bench_data_module
// Both report fixes per second as items_per_second.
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

// Every fix goes through the predicate; the accepted ones feed the statistics (distance by
// Andoyer's formula, times, speeds, heights).
void BM_LogFilteringWithStatistics(benchmark::State& state) {
    corvane::LogStore& store = benchStore();
    corvane::JourneyStatistics statistics;
    for (auto _ : state) {
        filterAllTrack(store, statistics);
        benchmark::DoNotOptimize(statistics.totalDistance);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(store.allFixes().size()));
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
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(store.recordCount()));
    state.counters["nodes"] = static_cast<double>(nodes);
}

BENCHMARK(BM_LogFilteringWithStatistics)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CreateDBTree)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
