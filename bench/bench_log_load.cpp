// Loading and ordering a large log. The log comes from the environment (CORVANE_BENCH_LOG); see
// bench/log_load.sh, which makes one and runs the peer beside it. A load reads on a second
// thread, so Time is wall-clock time and CPU counts every thread of the process: fixes per second
// are per real second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tracklog/log_store.h"

namespace {

std::filesystem::path benchLog(const char* variable) {
    const char* path = std::getenv(variable);
    if (path == nullptr) {
        throw std::runtime_error(std::string(variable) +
                                 " must name a log file (see bench/log_load.sh)");
    }
    return path;
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void loadLog(benchmark::State& state, const char* variable) {
    const std::filesystem::path file = benchLog(variable);
    corvane::LogStore store;
    for (auto _ : state) {
        store.load(file);
        benchmark::DoNotOptimize(store.recordCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * store.recordCount()));
    state.counters["fixes"] = static_cast<double>(store.recordCount());
}

void BM_LoadTimeOrderedLog(benchmark::State& state) {
    loadLog(state, "CORVANE_BENCH_LOG");
}
void BM_LoadShuffledLog(benchmark::State& state) {
    loadLog(state, "CORVANE_BENCH_SHUFFLED_LOG");
}

// Must run first in its own process: the peak resident size only grows.
void BM_PeakMemoryPerFix(benchmark::State& state) {
    const std::filesystem::path file = benchLog("CORVANE_BENCH_LOG");
    const long before = peakResidentKilobytes();
    std::size_t fixes = 0;
    for (auto _ : state) {
        corvane::LogStore store;
        store.load(file);
        fixes = store.recordCount();
    }
    const long after = peakResidentKilobytes();
    state.counters["bytes_per_fix"] =
        static_cast<double>(after - before) * 1024.0 / static_cast<double>(fixes);
    state.counters["peak_rss_MB"] = static_cast<double>(after) / 1024.0;
}

BENCHMARK(BM_LoadTimeOrderedLog)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadShuffledLog)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PeakMemoryPerFix)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
