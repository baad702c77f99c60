/*
 * Keeps a process-wide list that each command's static registration appends to, and hands out a
 * copy sorted by name.
 */
#include <algorithm>

#include "cli_command.h"

namespace corvane::cli {

namespace {
// A function-local static is built on first call, so registrations running during other files'
// static initialisation find it ready whatever their order.
std::vector<Command>& registry() {
    static std::vector<Command> table;
    return table;
}
}  // namespace

CommandRegistration::CommandRegistration(Command command) {
    registry().push_back(std::move(command));
}

std::vector<Command> commands() {
    std::vector<Command> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    return sorted;
}

}  // namespace corvane::cli
