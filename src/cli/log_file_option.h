#pragma once

#include <string>
#include <string_view>

#include "cli_command.h"
#include "import/track_format.h"
#include "tdm_kestor.h"

namespace corvane::cli {

// Removes "--format FORMAT" from args and reads FORMAT (auto, nav, gpx, nmea, kml, kmz, unicsv or
// gpsbabel:FMT); auto when the option is absent. Throws UsageError naming the choices.
TrackFormatChoice takeFormatOption(Arguments& args);

// The formats of FILE as "COMMAND --help" explains them, for every command that reads a log.
std::string_view formatHelp();

// Loads file into module in format, as the window's "Open file" does (times of other formats than
// NAV stay UTC: the batch tool reads no settings), and tells on stderr what the import skipped,
// one line each; skipping is no failure. The reader's errors propagate.
void loadLogFile(app::TdmKestor& module, const std::string& file, const TrackFormatChoice& format);

// What the import of the module's log skipped, on stderr, one line each, naming file.
void reportSkipped(const app::TdmKestor& module, const std::string& file);

}  // namespace corvane::cli
