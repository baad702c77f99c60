// Download speed over a paced pseudo-terminal line: the share of the line's capacity that fix
// payload gets is what the protocol's overhead (frame bytes, checksums, request round trips)
// leaves. Run: bench_device --benchmark_filter=Paced/100000 for the 100,000-fix figure.
// Time is wall-clock time; CPU counts every thread of this process (the simulator's own process is
// not counted).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "device/fix_record.h"
#include "device/frame_parser.h"
#include "device/logger_operations.h"
#include "device/messages.h"
#include "logger_memory.h"
#include "logger_sim_process.h"

namespace {

using namespace corvane::device;

constexpr int kBaudRate = 115200;
constexpr double kLineBytesPerSecond = kBaudRate / 10.0;  // 8N1: ten bit times per byte

// A private folder for the downloaded log, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void downloadFrom(benchmark::State& state, const std::vector<std::string>& simPacing) {
    const auto fixes = static_cast<std::size_t>(state.range(0));
    std::vector<std::string> args{"--fixes", std::to_string(fixes)};
    args.insert(args.end(), simPacing.begin(), simPacing.end());
    sim::LoggerSimProcess logger(args);
    const ScratchFolder folder;
    DownloadRequest request;
    request.port = logger.port();
    request.folder = folder.path();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(downloadLog(request));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double payloadBytes = static_cast<double>(fixes * kFixRecordSize) * state.iterations();
    state.counters["payload_B/s"] = payloadBytes / seconds;
    state.counters["line_share"] = payloadBytes / seconds / kLineBytesPerSecond;
}

void Paced(benchmark::State& state) {
    downloadFrom(state, {"--baud", std::to_string(kBaudRate)});
}
BENCHMARK(Paced)
    ->Arg(5000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Without pacing the pseudo-terminal shows what the host side costs on its own.
void Unpaced(benchmark::State& state) {
    downloadFrom(state, {"--no-pacing"});
}
BENCHMARK(Unpaced)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void ParseChunks(benchmark::State& state) {
    const std::vector<FixRecord> fixes = sim::generateMemory({.fixCount = 128});
    const Bytes frame = encodeChunk(0, fixes.data(), fixes.size());
    FrameParser parser;
    for (auto _ : state) {
        parser.feed(frame);
        benchmark::DoNotOptimize(decodeChunk(parser.next()->frame.payload));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(ParseChunks)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
