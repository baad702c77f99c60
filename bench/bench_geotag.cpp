// Geotagging 200 camera-size photos (4000x3000) from one track, beside the two peers that do the
// same job on the same photos and track: exiftool -geotag and gpscorrelate, and beside plain
// copies of the photos, the least any writer that keeps the old file until the new one is whole
// can do. Each iteration starts from fresh copies of the untagged photos. Real time is the figure
// to compare; the peers work in child processes, whose CPU time is the child_cpu_ms counter. The
// photos and the track are made once with the generators of tools/ and kept in CORVANE_BENCH_DIR
// (default /tmp/corvane-bench-geotag). The photo clocks run on the log's clock (TZ_OFFSET_HOURS=0),
// since capture-time matching applies no correction; the peers are told the same zero offset.
//
// BM_PhotoWorkOnLogOf maps the same photos onto a log of 20,000 and of 5,000,000 fixes loaded
// beforehand: the photo work of a run without the load, whose CPU time should not grow with the
// log. Its logs are made once into the same folder.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "geotag/mapping_records.h"
#include "geotag/mapping_run.h"
#include "tracklog/log_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotoCount = 200;
constexpr int kLogFixes = 20000;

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

fs::path fromEnvironment(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fallback;
}

struct BenchData {
    fs::path folder;
    fs::path originals;
    fs::path work;
    fs::path log;
    fs::path gpx;
};

const BenchData& benchData() {
    static const BenchData data = [] {
        BenchData d;
        d.folder = fromEnvironment("CORVANE_BENCH_DIR", "/tmp/corvane-bench-geotag");
        d.originals = d.folder / "originals";
        d.work = d.folder / "work";
        d.log = d.folder / "log.nav";
        d.gpx = d.folder / "track.gpx";
        const fs::path tools = CORVANE_TOOLS_DIR;
        fs::create_directories(d.folder);
        if (!fs::exists(d.gpx)) {
            const fs::path csv = d.folder / "log.csv";
            run("python3 " + quoted(tools / "gen_log.py") + " " + std::to_string(kLogFixes) + " " +
                quoted(d.log) + " --unicsv " + quoted(csv));
            run("TZ=UTC gpsbabel -t -i unicsv -f " + quoted(csv) + " -o gpx -F " + quoted(d.gpx));
        }
        if (!fs::exists(d.originals / "IMG_0200.jpg")) {
            run("TZ_OFFSET_HOURS=0 " + quoted(tools / "gen_photos.sh") + " --camera " +
                std::to_string(kPhotoCount) + " " + quoted(d.originals) + " >/dev/null");
        }
        return d;
    }();
    return data;
}

// Fresh, untagged copies of the photos, outside the timed part.
std::vector<fs::path> freshPhotos(benchmark::State& state, const BenchData& data) {
    state.PauseTiming();
    fs::remove_all(data.work);
    fs::create_directories(data.work);
    std::vector<fs::path> photos;
    for (const fs::directory_entry& entry : fs::directory_iterator(data.originals)) {
        fs::copy_file(entry.path(), data.work / entry.path().filename());
        photos.push_back(data.work / entry.path().filename());
    }
    std::sort(photos.begin(), photos.end());
    run("sync");
    state.ResumeTiming();
    return photos;
}

void reportThroughput(benchmark::State& state, std::size_t photos) {
    state.counters["photos"] = static_cast<double>(photos);
    state.counters["photos_per_s"] = benchmark::Counter(
        static_cast<double>(photos * state.iterations()), benchmark::Counter::kIsRate);
}

// The whole automatic run: load the log, clear its mappings, map and tag every photo.
void BM_CorvaneMapping(benchmark::State& state) {
    const BenchData& data = benchData();
    std::size_t photoCount = 0;
    std::size_t mapped = 0;
    for (auto _ : state) {
        const std::vector<fs::path> photos = freshPhotos(state, data);
        corvane::LogStore store;
        store.load(data.log);
        corvane::deleteAllMapping(store);
        const std::atomic<bool> active{true};
        const corvane::PhotoMappingRun result = corvane::mapPhotos(store, photos, active, nullptr);
        mapped = static_cast<std::size_t>(std::count_if(
            result.results.begin(), result.results.end(),
            [](const auto& r) { return r.outcome == corvane::PhotoOutcome::Mapped; }));
        photoCount = photos.size();
    }
    state.counters["mapped"] = static_cast<double>(mapped);
    reportThroughput(state, photoCount);
}

// A log of this many fixes over the same hours as the photos, made once.
fs::path logOf(std::int64_t fixes) {
    const BenchData& data = benchData();
    const fs::path log = data.folder / ("log" + std::to_string(fixes) + ".nav");
    if (!fs::exists(log)) {
        run("python3 " + quoted(fs::path(CORVANE_TOOLS_DIR) / "gen_log.py") + " " +
            std::to_string(fixes) + " " + quoted(log));
    }
    return log;
}

// The photo work alone: the log is loaded once, and its mappings are cleared between runs
// outside the timing.
void BM_PhotoWorkOnLogOf(benchmark::State& state) {
    const fs::path log = logOf(state.range(0));
    corvane::LogStore store;
    store.load(log);
    std::size_t photoCount = 0;
    for (auto _ : state) {
        const std::vector<fs::path> photos = freshPhotos(state, benchData());
        state.PauseTiming();
        corvane::deleteAllMapping(store);
        state.ResumeTiming();
        const std::atomic<bool> active{true};
        benchmark::DoNotOptimize(corvane::mapPhotos(store, photos, active, nullptr));
        photoCount = photos.size();
    }
    state.counters["fixes"] = static_cast<double>(store.recordCount());
    reportThroughput(state, photoCount);
}

// Reading and writing every photo once, into new files beside them.
void BM_CopyPhotos(benchmark::State& state) {
    std::size_t photoCount = 0;
    for (auto _ : state) {
        const std::vector<fs::path> photos = freshPhotos(state, benchData());
        for (const fs::path& photo : photos) {
            fs::copy_file(photo, fs::path(photo).replace_extension(".copy"));
        }
        photoCount = photos.size();
    }
    reportThroughput(state, photoCount);
}

double childCpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A peer's run over fresh photos; its exit status is not checked, since both peers report
// failure when some photos (those without EXIF) stay untagged.
void timePeer(benchmark::State& state, const std::string& command) {
    std::size_t photoCount = 0;
    double childCpu = 0;
    for (auto _ : state) {
        photoCount = freshPhotos(state, benchData()).size();
        const double cpuBefore = childCpuMilliseconds();
        benchmark::DoNotOptimize(std::system((command + " >/dev/null 2>&1").c_str()));
        childCpu += childCpuMilliseconds() - cpuBefore;
    }
    state.counters["child_cpu_ms"] = childCpu / static_cast<double>(state.iterations());
    reportThroughput(state, photoCount);
}

void BM_ExiftoolGeotag(benchmark::State& state) {
    const BenchData& data = benchData();
    timePeer(state, "exiftool -q -q -geotag " + quoted(data.gpx) +
                        " '-Geotime<${DateTimeOriginal}+00:00' -overwrite_original " +
                        quoted(data.work));
}

void BM_Gpscorrelate(benchmark::State& state) {
    const BenchData& data = benchData();
    timePeer(state, "gpscorrelate -g " + quoted(data.gpx) + " -z +0 -m 60 " + quoted(data.work) +
                        "/*.jpg");
}

BENCHMARK(BM_CopyPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PhotoWorkOnLogOf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Arg(20000)
    ->Arg(5000000)
    ->Iterations(5);
BENCHMARK(BM_CorvaneMapping)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ExiftoolGeotag)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gpscorrelate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
