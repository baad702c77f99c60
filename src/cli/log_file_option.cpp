/*
 * Holds the option parsing and log loading that the commands reading a log share. takeFormatOption
 * turns "--format" into a TrackFormatChoice, and loadLogFile loads through the module and then
 * calls reportSkipped. formatHelp supplies the text each command appends to its help.
 */
#include "log_file_option.h"

#include <iostream>
#include <stdexcept>

#include "filter_option.h"

namespace corvane::cli {

TrackFormatChoice takeFormatOption(Arguments& args) {
    const std::optional<std::string> text = takeOptionValue(args, "--format");
    if (!text) {
        // A default-constructed choice, which the header documents as auto.
        return {};
    }
    try {
        return parseTrackFormatChoice(*text);
    } catch (const std::invalid_argument& error) {
        throw UsageError("--format: " + std::string(error.what()));
    }
}

std::string_view formatHelp() {
    return "\nformats of FILE (--format):\n"
           "  auto          recognised by the content, then by the extension (the default)\n"
           "  nav           a log of the logger\n"
           "  gpx           GPX 1.0 or 1.1: tracks, routes, waypoints as landmarks\n"
           "  nmea          NMEA 0183 RMC and GGA sentences\n"
           "  kml, kmz      KML tracks, paths and placemarks as landmarks; KMZ holds a KML\n"
           "  unicsv        gpsbabel's unicsv CSV\n"
           "  gpsbabel:FMT  any format the gpsbabel program reads (Debian package gpsbabel),\n"
           "                FMT as `gpsbabel -^3` names it (gpsbabel:igc, gpsbabel:garmin_fit)\n"
           "Times of other formats than nav stay in UTC, as the file holds them.\n";
}

void reportSkipped(const app::TdmKestor& module, const std::string& file) {
    // A module with no import record has nothing to report.
    if (!module.FLogImport) {
        return;
    }
    for (const ImportProblem& problem : module.FLogImport->problems) {
        std::cerr << "corvane-cli: " << file << ": " << describeImportProblem(problem) << '\n';
    }
}

void loadLogFile(app::TdmKestor& module, const std::string& file, const TrackFormatChoice& format) {
    // If LoadNav throws, reportSkipped never runs and the error goes on to main.
    module.LoadNav(QString::fromStdString(file), format);
    reportSkipped(module, file);
}

}  // namespace corvane::cli
