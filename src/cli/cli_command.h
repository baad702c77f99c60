#pragma once

#include <functional>
#include <stdexcept>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// Arguments after the command name.
using Arguments = std::vector<std::string>;

// Thrown for a command line that does not fit the command's usage; main prints the usage.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One command of the batch tool. run returns the process exit code; errors may also be thrown
// (their message goes to stderr, exit code 1).
struct Command {
    std::string_view name;
    std::string_view usage;
    std::function<int(const Arguments&, std::ostream& out)> run;
};

const std::vector<Command>& commands();

// Commands, one file each.
int runDump(const Arguments& args, std::ostream& out);

}  // namespace corvane::cli
