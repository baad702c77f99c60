/*
 * Implements the dump command: one log file is loaded into a fresh module as the application
 * would, then every row of the module's view store is written to out as a log line, in row order.
 */
#include <ostream>

#include "cli_command.h"
#include "log_file_option.h"
#include "tracklog/nav_line.h"

namespace corvane::cli {

namespace {

// Prints the view of FILE, all fixes in time order, one log line each.
int runDump(const Arguments& arguments, std::ostream& out) {
    // Copied because takeFormatOption removes what it finds and the arguments are const.
    Arguments args = arguments;
    const TrackFormatChoice format = takeFormatOption(args);
    // After the format option is removed, exactly the file name must remain.
    if (args.size() != 1) {
        throw UsageError("dump takes one file");
    }
    app::TdmKestor::Environment environment;
    environment.workingDirectory = std::filesystem::current_path();
    app::TdmKestor module(environment);
    loadLogFile(module, args[0], format);
    const LogStore& store = module.CDSKestor;
    std::string line;
    for (std::size_t row = 0; row < store.recordCount(); ++row) {
        // One string is reused for every row, cleared each time so its buffer is kept.
        line.clear();
        appendNavLine(line, store.viewFix(row));
        line.push_back('\n');
        out << line;
    }
    return 0;
}

const CommandRegistration registration(
    {"dump", "dump FILE [--format FORMAT]", runDump,
     std::string("Loads a log file as the application does and prints every fix in time order, one "
                 "log line\n"
                 "each (LF line ends). A file that cannot be read prints the reader's message on "
                 "stderr and\n"
                 "exits 1; what an import skipped (sentences with a wrong checksum...) is told on "
                 "stderr,\n"
                 "one line each, and the exit code stays 0.\n\n"
                 "options:\n"
                 "  --format FORMAT how FILE is read (default auto)\n") +
         std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
