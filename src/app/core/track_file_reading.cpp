/*
 * Reads a track log for the application. The file's format is recognised once; a NAV log goes
 * straight to readLogFile. Every other format goes through importTrackFile, where the caller's
 * progress check is turned into an atomic stop flag. A cancelled import gives none instead of a
 * partial result.
 */
#include "track_file_reading.h"

#include <atomic>

#include "tracklog/log_file_reader.h"

namespace corvane::app {

std::optional<TrackFile> readTrackFile(const std::filesystem::path& file,
                                       const TrackFileOptions& options,
                                       const ProgressCheck& check) {
    const TrackFormat format = recogniseTrackFile(file, options.format);
    if (format == TrackFormat::Nav) {
        return TrackFile{readLogFile(file), std::nullopt};
    }
    ImportOptions importOptions;
    // Recognised once: the import need not look at the file's head again.
    importOptions.format =
        options.format.format == TrackFormat::Auto ? TrackFormatChoice{format, {}} : options.format;
    importOptions.hourOffset = options.hourOffset;
    importOptions.gpsbabelProgram = options.gpsbabelProgram;
    // The import stops through a flag; the caller's check says when to raise it.
    std::atomic<bool> stop{false};
    if (check) {
        importOptions.cancel = &stop;
        importOptions.progress = [&check, &stop](std::uint64_t done, std::uint64_t total) {
            if (!check(static_cast<std::size_t>(done), static_cast<std::size_t>(total))) {
                // Once raised, the flag is never lowered, even if a later check would pass.
                stop.store(true, std::memory_order_relaxed);
            }
        };
    }
    try {
        ImportedLog log = importTrackFile(file, importOptions);
        TrackFile read{std::move(log.fixes), std::nullopt};
        // The moved-from vector is emptied, so the stored import record holds no second copy of
        // the fixes.
        log.fixes = {};
        read.import = std::move(log);
        return read;
    } catch (const ImportCancelled&) {
        return std::nullopt;
    }
}

}  // namespace corvane::app
