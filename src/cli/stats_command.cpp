/*
 * Prints the statistics of a log's filtered view. runStats takes the unit, filter and format
 * options and sets the unit on the module before loading. It then filters with statistics
 * computed, prints the ShowParameters lines one by one, and ends with the view's time range.
 */
#include <ostream>

#include "cli_command.h"
#include "filter_option.h"
#include "log_file_option.h"
#include "tdm_kestor.h"
#include "tracklog/date_time.h"
#include "tracklog/geo_distance.h"

namespace corvane::cli {

namespace {

std::int32_t takeUnitOption(Arguments& args) {
    const std::optional<std::string> unit = takeOptionValue(args, "--unit");
    if (!unit) {
        // When "--unit" is absent, the unit is kilometres.
        return kUnitKilometres;
    }
    if (*unit == "0" || *unit == "1" || *unit == "2") {
        // Only the single characters 0, 1 and 2 pass, so the character minus '0' is the value: "2"
        // gives 2. Inputs such as "02" or "1.0" are usage errors.
        return (*unit)[0] - '0';
    }
    throw UsageError("--unit takes 0 (kilometres), 1 (miles) or 2 (nautical miles)");
}

std::string rangeText(const app::TdmKestor& module) {
    // A null start or end prints "none", which the help describes as an empty view.
    if (module.FRangeStart.isNull() || module.FRangeEnd.isNull()) {
        return "none";
    }
    return formatLogDateTime(module.FRangeStart) + " - " + formatLogDateTime(module.FRangeEnd);
}

// Prints the statistics panel of FILE's filtered view, one "caption value" line each, then the
// time range the view spans.
int runStats(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    const std::int32_t unit = takeUnitOption(args);
    const FilterCriteria filter = takeFilterOption(args);
    const TrackFormatChoice format = takeFormatOption(args);
    if (args.size() != 1) {
        throw UsageError("stats takes one file");
    }
    app::TdmKestor::Environment environment;
    environment.workingDirectory = std::filesystem::current_path();
    app::TdmKestor module(environment);
    // Set ahead of the load and the filter, before the statistics are computed.
    module.MesureUnit = unit;
    loadLogFile(module, args[0], format);
    // Computed, unlike the Skipped that render and kmz pass, because this command prints the panel
    // those statistics fill.
    module.FilterLog(filter, app::TdmKestor::FilterStatistics::Computed);
    for (const PanelLine& line : module.ShowParameters()) {
        out << line.caption << ' ' << line.value << '\n';
    }
    out << "Range: " << rangeText(module) << '\n';
    return 0;
}

const CommandRegistration registration(
    {"stats", "stats FILE [--unit 0|1|2] [--filter SPEC] [--format FORMAT]", runStats,
     std::string(
         "Loads a log file, applies the filter and prints the statistics panel as the window\n"
         "shows it, caption first, then \"Range: START - END\", the first and last time of\n"
         "the view (\"none\" for an empty view).\n\n"
         "options:\n"
         "  --unit 0|1|2    distance unit: 0 kilometres (default), 1 miles, 2 nautical miles\n"
         "  --filter SPEC   the fixes counted (default all)\n"
         "  --format FORMAT how FILE is read (default auto)\n") +
         std::string(filterSpecHelp()) + std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
