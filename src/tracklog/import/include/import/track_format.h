#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The track file formats an import reads; Gpsbabel hands the file to the gpsbabel program.
enum class TrackFormat { Auto, Nav, Gpx, Nmea, Kml, Kmz, Unicsv, Gpsbabel };

// The format's name as the batch tool's --format option spells it ("gpx", "unicsv"...).
std::string_view trackFormatName(TrackFormat format);

// What the user chose: a format, or Auto to recognise it, or one of gpsbabel's formats by name.
struct TrackFormatChoice {
    TrackFormat format = TrackFormat::Auto;
    std::string gpsbabelFormat;  // with TrackFormat::Gpsbabel only

    static TrackFormatChoice gpsbabel(std::string name);
    bool operator==(const TrackFormatChoice&) const = default;
};

// Reads "auto", "nav", "gpx", "nmea", "kml", "kmz", "unicsv" or "gpsbabel:FMT" (any case for the
// first part). Throws std::invalid_argument naming the choices when the text is none of them.
TrackFormatChoice parseTrackFormatChoice(std::string_view text);

// True when name can be handed to gpsbabel as a format: letters, digits and underscores only, so
// that a name never carries options (which may name files) nor reads as another argument.
bool isPlainGpsbabelFormatName(std::string_view name);

// Recognises a track file by its first bytes (head), then by the extension of name. None when
// neither tells.
std::optional<TrackFormat> recogniseTrackFormat(std::string_view head,
                                                const std::filesystem::path& name);

}  // namespace corvane
