#pragma once

#include <functional>
#include <iosfwd>
#include <stdexcept>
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
// (their message goes to stderr, exit code 1). help follows the usage line of "COMMAND --help":
// what the command does, then each option, so that the tool documents itself.
struct Command {
    std::string_view name;
    std::string usage;
    std::function<int(const Arguments&, std::ostream& out)> run;
    std::string help;
};

// Every command, in the order their names sort.
std::vector<Command> commands();

// Each command's file registers it with a static CommandRegistration, so adding a command touches
// no shared table.
struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

}  // namespace corvane::cli
