// Export throughput, in real time with the CPU time of the whole process beside it (the exports
// work on more than one thread).
//
// The data comes from the environment, or else is made once with the generators of tools/ and
// kept in CORVANE_BENCH_DIR (default /tmp/corvane-bench-export):
//   CORVANE_BENCH_LOG     a large log for the file exports (1,000,000 fixes; gen_log.py)
//   CORVANE_BENCH_KMZ_LOG the log of the KMZ export (default: the same log; every tenth fix is
//                         exported, an 81 MB document)
//   CORVANE_BENCH_PHOTOS  a folder of photos mapped onto that log (gen_photos.sh --camera 200)
// The KMZ export is timed beside cp copying the same photos, and beside cp followed by syncing
// the copies: the archive is synced before it replaces the old one, so that is the peer that
// does the same work. Each of their iterations starts with the previous one's output gone and on
// disk. With CORVANE_BENCH_DIR in a tmpfs folder (/dev/shm/...) all of them run without a disk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "export/file_export.h"
#include "export/kmz_deflater.h"
#include "export/kmz_export.h"
#include "tracklog/log_store.h"

namespace {

namespace fs = std::filesystem;
using corvane::bench::fromEnvironment;
using corvane::bench::quoted;
using corvane::bench::run;

constexpr int kLogFixes = 1000000;
constexpr int kPhotoCount = 200;

struct BenchData {
    fs::path log;
    fs::path kmzLog;
    fs::path photos;
    // Where the outputs go: emptied before every iteration.
    fs::path out;
};

const BenchData& benchData() {
    static const BenchData data = [] {
        const fs::path folder = fromEnvironment("CORVANE_BENCH_DIR", "/tmp/corvane-bench-export");
        const fs::path tools = CORVANE_TOOLS_DIR;
        BenchData d;
        d.log = fromEnvironment("CORVANE_BENCH_LOG", folder / "log.nav");
        d.kmzLog = fromEnvironment("CORVANE_BENCH_KMZ_LOG", d.log);
        d.photos = fromEnvironment("CORVANE_BENCH_PHOTOS", folder / "photos");
        d.out = folder / "out";
        fs::create_directories(folder);
        for (const fs::path& log : {d.log, d.kmzLog}) {
            if (!fs::exists(log)) {
                run("python3 " + quoted(tools / "gen_log.py") + " " + std::to_string(kLogFixes) +
                    " " + quoted(log));
            }
        }
        if (!fs::exists(d.photos)) {
            run(quoted(tools / "gen_photos.sh") + " --camera " + std::to_string(kPhotoCount) + " " +
                quoted(d.photos) + " >/dev/null");
        }
        // Both the export and its peers read the photos from the page cache.
        run("cat " + quoted(d.photos) + "/* >/dev/null");
        return d;
    }();
    return data;
}

// An empty output folder with nothing of the last iteration left to write back, outside the
// timed part.
void freshOutput(benchmark::State& state, const BenchData& data) {
    state.PauseTiming();
    fs::remove_all(data.out);
    fs::create_directories(data.out);
    run("sync");
    state.ResumeTiming();
}

// Loading included, as "Save file" after opening a log would do it.
void BM_LoadAndExport(benchmark::State& state, std::string_view formatName) {
    const BenchData& data = benchData();
    const corvane::FileFormat& format = *corvane::fileFormatByName(formatName);
    fs::create_directories(data.out);
    std::size_t fixes = 0;
    for (auto _ : state) {
        corvane::LogStore store;
        store.load(data.log);
        fixes = store.recordCount();
        corvane::exportViewToFile(store, format, data.out / "trip", 1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixes));
    state.counters["fixes"] = static_cast<double>(fixes);
}

// Maps every photo of the folder onto a fix, spread evenly over the log.
void mapPhotos(corvane::LogStore& store, const fs::path& folder) {
    std::vector<fs::path> photos;
    for (const auto& entry : fs::directory_iterator(folder)) {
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
    const BenchData& data = benchData();
    corvane::LogStore store;
    store.load(data.kmzLog);
    mapPhotos(store, fs::absolute(data.photos));
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        freshOutput(state, data);
        const auto result = corvane::exportViewToKmz(store, data.out / "trip.kmz",
                                                     {"Corvane", 10, 8}, nullptr, cancel);
        if (!result.written()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
    }
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(data.out / "trip.kmz")) / 1e6;
}

// The KMZ document deflated at each level tried, for the level the export uses: time and size.
// The document is the KMZ export's own, taken out of an archive of the same log without photos.
void BM_KmlDeflate(benchmark::State& state) {
    static const std::string document = [] {
        const BenchData& data = benchData();
        corvane::LogStore store;
        store.load(data.kmzLog);
        const std::atomic<bool> cancel{false};
        fs::create_directories(data.out);
        const fs::path archive = data.out / "document.kmz";
        const fs::path kml = data.out / "document.kml";
        corvane::exportViewToKmz(store, archive, {"Corvane", 10, 8}, nullptr, cancel);
        run("unzip -p " + quoted(archive) + " Corvane.kml >" + quoted(kml));
        std::ifstream in(kml, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const int level = static_cast<int>(state.range(0));
    std::size_t deflated = 0;
    for (auto _ : state) {
        corvane::Deflater deflater(level);
        deflater.sputn(document.data(), static_cast<std::streamsize>(document.size()));
        deflater.finish();
        deflated = deflater.deflated().size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
    state.counters["document_MB"] = static_cast<double>(document.size()) / 1e6;
    state.counters["deflated_MB"] = static_cast<double>(deflated) / 1e6;
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A peer run as a program: its CPU time is its own, reported beside the timing columns.
void timePeer(benchmark::State& state, const std::string& command) {
    const BenchData& data = benchData();
    double cpu = 0;
    for (auto _ : state) {
        freshOutput(state, data);
        const double before = childrenCpuSeconds();
        run(command);
        cpu += childrenCpuSeconds() - before;
    }
    state.counters["peer_cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

void BM_CopyPhotos(benchmark::State& state) {
    const BenchData& data = benchData();
    timePeer(state, "cp " + quoted(data.photos) + "/* " + quoted(data.out));
}

void BM_CopyPhotosAndSync(benchmark::State& state) {
    const BenchData& data = benchData();
    timePeer(state, "cp " + quoted(data.photos) + "/* " + quoted(data.out) + " && sync " +
                        quoted(data.out) + "/*");
}

void exportBenchmark(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

BENCHMARK_CAPTURE(BM_LoadAndExport, nav, "nav")->Apply(exportBenchmark)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, csv, "csv")->Apply(exportBenchmark)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, gpx, "gpx")->Apply(exportBenchmark)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, nmea, "nmea")->Apply(exportBenchmark)->MinTime(3);
BENCHMARK_CAPTURE(BM_LoadAndExport, kml, "kml")->Apply(exportBenchmark)->MinTime(3);
BENCHMARK(BM_KmzExport)->Apply(exportBenchmark)->Iterations(5);
BENCHMARK(BM_KmlDeflate)
    ->Apply(exportBenchmark)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(6)
    ->Arg(9)
    ->Iterations(3);
BENCHMARK(BM_CopyPhotos)->Apply(exportBenchmark)->Iterations(5);
BENCHMARK(BM_CopyPhotosAndSync)->Apply(exportBenchmark)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
