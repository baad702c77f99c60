/*
 * Implements the erase command, which accepts no arguments or exactly "--port P" and calls Purge
 * on that port.
 */
#include <ostream>
#include <stdexcept>

#include "cli_command.h"
#include "device/kavlink.h"

namespace corvane::cli {

namespace {

// Erases the logger's memory; without --port the library looks for the logger.
int runErase(const Arguments& args, std::ostream& out) {
    std::string port;
    // Any other shape, such as a port without "--port" or extra words, is a usage error.
    if (args.size() == 2 && args[0] == "--port") {
        port = args[1];
    } else if (!args.empty()) {
        throw UsageError("erase takes only --port P");
    }
    // Only 1 counts as success; any other value throws KavLastError's text.
    if (Purge(port.c_str()) != 1) {
        throw std::runtime_error(KavLastError());
    }
    out << "erased the logger's memory\n";
    return 0;
}

const CommandRegistration registration(
    {"erase", "erase [--port P]", runErase,
     "Empties the logger's memory. On failure prints the reason and exits 1.\n\n"
     "options:\n"
     "  --port P   the serial port, ttyUSB0 or a full path (default: try every port the system\n"
     "             lists)\n"});

}  // namespace

}  // namespace corvane::cli
