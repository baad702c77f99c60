#include "cli_command.h"

namespace corvane::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"dump", "dump FILE", runDump},
    };
    return table;
}

}  // namespace corvane::cli
