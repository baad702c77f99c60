// Loading a large GPX track beside gpsbabel reading the same file. The file comes from the
// environment:
//   CORVANE_BENCH_GPX  a GPX track of 1,000,000 points
//                      (python3 tools/gen_log.py 1000000 /dev/null --gpx FILE)
// Without it, the benchmark makes one with tools/gen_log.py in a temporary folder first.
// Run the peak memory benchmark first and alone (--benchmark_filter=PeakMemory): the peak
// resident size of a process only grows.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/track_import.h"

extern char** environ;

namespace {

// Runs a program with an argument list and waits for it; throws when it fails.
void run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot run " + arguments[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " failed");
    }
}

// The track: from the environment, or made once for the whole run.
const std::filesystem::path& benchGpx() {
    static const std::filesystem::path file = [] {
        if (const char* path = std::getenv("CORVANE_BENCH_GPX")) {
            return std::filesystem::path(path);
        }
        std::string folder = (std::filesystem::temp_directory_path() / "bench-import-XXXXXX");
        if (mkdtemp(folder.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        const std::filesystem::path made = std::filesystem::path(folder) / "track.gpx";
        run({"python3", std::string(CORVANE_TOOLS_DIR) + "/gen_log.py", "1000000", "/dev/null",
             "--gpx", made.string()});
        std::atexit([] { std::filesystem::remove_all(benchGpx().parent_path()); });
        return made;
    }();
    return file;
}

double seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

corvane::ImportedLog importGpx() {
    return corvane::importTrackFile(benchGpx(), {});
}

double gpsbabelSeconds() {
    const auto start = std::chrono::steady_clock::now();
    run({"gpsbabel", "-i", "gpx", "-f", benchGpx().string()});
    return seconds(std::chrono::steady_clock::now() - start);
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The growth of the peak resident size over one import, per fix: the import's whole footprint,
// file buffers, scanning thread and the fixes returned included.
void BM_PeakMemoryPerFix(benchmark::State& state) {
    benchGpx();
    const long before = peakResidentKilobytes();
    std::size_t fixes = 0;
    for (auto _ : state) {
        fixes = importGpx().fixes.size();
    }
    const long after = peakResidentKilobytes();
    state.counters["fixes"] = static_cast<double>(fixes);
    state.counters["bytes_per_fix"] =
        static_cast<double>(after - before) * 1024.0 / static_cast<double>(fixes);
    state.counters["peak_rss_MB"] = static_cast<double>(after) / 1024.0;
}

// Loading only: the log is let go of outside the timing, as an application keeps it.
void BM_ImportGpx(benchmark::State& state) {
    benchGpx();
    std::size_t fixes = 0;
    for (auto _ : state) {
        corvane::ImportedLog log = importGpx();
        state.PauseTiming();
        fixes = log.fixes.size();
        log = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixes));
    state.counters["fixes"] = static_cast<double>(fixes);
}

// The peer alone; its processor time is the child's, reported beside.
void BM_GpsbabelReadsGpx(benchmark::State& state) {
    benchGpx();
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        gpsbabelSeconds();
    }
    state.counters["gpsbabel_cpu_s"] =
        (childCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
}

// Both in turn in each iteration, so that a busy machine slows both alike: how many times faster
// the import is than gpsbabel.
void BM_ImportBesideGpsbabel(benchmark::State& state) {
    benchGpx();
    double importTotal = 0;
    double gpsbabelTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const corvane::ImportedLog log = importGpx();
        importTotal += seconds(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(log.fixes.data());
        gpsbabelTotal += gpsbabelSeconds();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["import_s"] = importTotal / iterations;
    state.counters["gpsbabel_s"] = gpsbabelTotal / iterations;
    state.counters["times_faster"] = gpsbabelTotal / importTotal;
}

BENCHMARK(BM_PeakMemoryPerFix)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportGpx)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3);
BENCHMARK(BM_GpsbabelReadsGpx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportBesideGpsbabel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
