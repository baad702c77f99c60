/*
 * Implements the export command. The options are taken out of a copy of the arguments first, since
 * they may stand anywhere on the line, and only then must exactly a format, a log file and an
 * output name remain. The log is loaded and filtered in a fresh module, which then writes the
 * file; the path it returns is printed.
 */
#include <ostream>

#include "cli_command.h"
#include "export/export_formats.h"
#include "export_options.h"
#include "filter_option.h"
#include "log_file_option.h"
#include "tdm_kestor.h"

namespace corvane::cli {

namespace {

// Writes FILE's filtered view like "Save file" and prints the path written.
int runExport(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    const std::int32_t interval = takeIntegerOption(args, "--interval", 1);
    const FilterCriteria filter = takeFilterOption(args);
    const TrackFormatChoice logFormat = takeFormatOption(args);
    if (args.size() != 3) {
        throw UsageError("export takes a format, a log file and an output name");
    }
    // A null result means the name matches no format; the message lists the accepted names.
    const FileFormat* format = fileFormatByName(args[0]);
    if (format == nullptr) {
        throw UsageError("unknown format '" + args[0] + "': use one of " + fileFormatNames(", "));
    }
    app::TdmKestor::Environment environment;
    environment.workingDirectory = std::filesystem::current_path();
    app::TdmKestor module(environment);
    module.RecordInterval = interval;
    loadLogFile(module, args[1], logFormat);
    // Filtering runs after loading, so the export sees only the fixes the spec keeps.
    module.FilterLog(filter, app::TdmKestor::FilterStatistics::Skipped);
    out << module.ExportToFile(format->index, QString::fromStdString(args[2])).string() << '\n';
    return 0;
}

// The usage line is built from fileFormatNames("|"), so the formats it names follow the format
// table.
const CommandRegistration registration(
    {"export",
     "export " + fileFormatNames("|") +
         " FILE OUT [--interval N] [--filter SPEC] [--format FORMAT]",
     runExport,
     std::string(
         "Writes FILE's view, after the filter, as \"Save file\" does: positions 1, N, 2N... of "
         "the\n"
         "view, every fix with a photo file name and, for kml, the last fix. The file is OUT plus\n"
         "the format's extension (not added when OUT ends with it already), written through a\n"
         "temporary file: on failure an existing file stays as it was. Prints the path written.\n\n"
         "options:\n"
         "  --interval N    keep every N-th fix of the view (default 1; below 1 counts as 1)\n"
         "  --filter SPEC   the fixes written (default all)\n"
         "  --format FORMAT how FILE is read (default auto)\n") +
         std::string(filterSpecHelp()) + std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
