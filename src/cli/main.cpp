#include <exception>
#include <iostream>

#include "cli_command.h"
#include "fileio/pending_temporaries.h"

namespace {

void printUsage(std::ostream& out) {
    out << "usage: corvane-cli COMMAND [ARGUMENTS]\n\ncommands:\n";
    for (const auto& command : corvane::cli::commands()) {
        out << "  corvane-cli " << command.usage << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Ctrl-C or a kill in the middle of a write leaves nothing beside the user's file; commands
    // that cancel more gently (download, geotag) put their own handler in place while they run.
    corvane::removeTemporariesOnTermination();
    if (argc < 2 || std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h") {
        printUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string_view name = argv[1];
    for (const auto& command : corvane::cli::commands()) {
        if (command.name != name) {
            continue;
        }
        try {
            const int code = command.run(corvane::cli::Arguments(argv + 2, argv + argc), std::cout);
            std::cout.flush();
            return code;
        } catch (const corvane::cli::UsageError& error) {
            std::cerr << "corvane-cli: " << error.what() << "\nusage: corvane-cli " << command.usage
                      << '\n';
            return 2;
        } catch (const std::exception& error) {
            std::cout.flush();
            std::cerr << error.what() << '\n';
            return 1;
        }
    }
    std::cerr << "corvane-cli: unknown command '" << name << "'\n";
    printUsage(std::cerr);
    return 2;
}
