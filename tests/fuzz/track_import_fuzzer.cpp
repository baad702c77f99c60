// Any bytes as a track file: the first byte picks the name's extension (so that recognition by
// content and by extension both run) and whether the format is chosen or recognised; the rest
// is the file. The import returns a log or throws its read error, and nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import/track_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static constexpr std::string_view kNames[] = {"track.gpx",  "track.kml", "track.kmz",
                                                  "track.nmea", "track.csv", "track"};
    static constexpr corvane::TrackFormat kFormats[] = {
        corvane::TrackFormat::Auto, corvane::TrackFormat::Gpx,  corvane::TrackFormat::Kml,
        corvane::TrackFormat::Kmz,  corvane::TrackFormat::Nmea, corvane::TrackFormat::Unicsv,
        corvane::TrackFormat::Nav};
    const std::uint8_t choice = data[0];
    corvane::ImportOptions options;
    options.format.format = kFormats[(choice / 8) % std::size(kFormats)];
    options.hourOffset = choice % 3 - 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        corvane::importTrackBytes(bytes, std::string(kNames[choice % std::size(kNames)]), options);
    } catch (const corvane::LogReadError&) {
    }
    return 0;
}
