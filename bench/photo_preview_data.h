#pragma once

// The photos and the log of the mapping preview benchmarks, made once with the generators of
// tools/ and kept in CORVANE_BENCH_DIR (default /tmp/corvane-bench-preview): 1,000 photos
// (640x480, and one without EXIF for every 50) on a camera clock eight hours ahead of the log,
// matched with the offset -8:00:00, and a log that covers them.

#include <filesystem>
#include <string>

#include "bench_support.h"

namespace corvane::bench {

struct PhotoPreviewData {
    std::filesystem::path originals;
    // Where a benchmark may copy the photos to write them.
    std::filesystem::path work;
    std::filesystem::path log;
};

inline constexpr int kPreviewPhotoCount = 1000;
inline constexpr const char* kPreviewCameraOffset = "-8:00:00";

inline const PhotoPreviewData& photoPreviewData() {
    // Photos come every 37 s from the log's start; journeys pause now and then, so the log runs
    // long.
    constexpr int kLogFixes = 60000;
    static const PhotoPreviewData data = [] {
        const std::filesystem::path root =
            fromEnvironment("CORVANE_BENCH_DIR", "/tmp/corvane-bench-preview");
        PhotoPreviewData d{root / "originals", root / "work", root / "log.nav"};
        const std::filesystem::path tools = CORVANE_TOOLS_DIR;
        std::filesystem::create_directories(root);
        if (!std::filesystem::exists(d.log)) {
            run("python3 " + quoted(tools / "gen_log.py") + " " + std::to_string(kLogFixes) + " " +
                quoted(d.log));
        }
        if (!std::filesystem::exists(d.originals / "IMG_1000.jpg")) {
            run(quoted(tools / "gen_photos.sh") + " " + std::to_string(kPreviewPhotoCount) + " " +
                quoted(d.originals) + " >/dev/null");
        }
        return d;
    }();
    return data;
}

}  // namespace corvane::bench
