#include <ostream>

#include "cli_command.h"
#include "tracklog/log_store.h"
#include "tracklog/nav_line.h"

namespace corvane::cli {

namespace {

// Prints the view of FILE, all fixes in time order, one log line each.
int runDump(const Arguments& args, std::ostream& out) {
    if (args.size() != 1) {
        throw UsageError("dump takes one file");
    }
    LogStore store;
    store.load(args[0]);
    std::string line;
    for (std::size_t row = 0; row < store.recordCount(); ++row) {
        line.clear();
        appendNavLine(line, store.viewFix(row));
        line.push_back('\n');
        out << line;
    }
    return 0;
}

const CommandRegistration registration(
    {"dump", "dump FILE", runDump,
     "Loads a log file as the application does and prints every fix in time order, one log line\n"
     "each (LF line ends). A file that cannot be read prints the reader's message on stderr and\n"
     "exits 1.\n"});

}  // namespace

}  // namespace corvane::cli
