#include <algorithm>
#include <exception>
#include <iostream>

#include "cli_command.h"
#include "fileio/pending_temporaries.h"

namespace {

bool isHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

void printUsage(std::ostream& out) {
    out << "usage: corvane-cli COMMAND [ARGUMENTS]\n"
           "       corvane-cli COMMAND --help\n"
           "       corvane-cli --version\n\ncommands:\n";
    for (const auto& command : corvane::cli::commands()) {
        out << "  corvane-cli " << command.usage << '\n';
    }
}

void printCommandHelp(const corvane::cli::Command& command, std::ostream& out) {
    out << "usage: corvane-cli " << command.usage << "\n\n" << command.help;
}

int runCommand(const corvane::cli::Command& command, const corvane::cli::Arguments& args) {
    // Asking for help anywhere on the line wins: no option takes "--help" as its value, and
    // whoever types it wants to read before anything runs.
    if (std::any_of(args.begin(), args.end(), isHelpOption)) {
        printCommandHelp(command, std::cout);
        return 0;
    }
    try {
        const int code = command.run(args, std::cout);
        std::cout.flush();
        return code;
    } catch (const corvane::cli::UsageError& error) {
        std::cerr << "corvane-cli: " << error.what() << "\nusage: corvane-cli " << command.usage
                  << "\ntry 'corvane-cli " << command.name << " --help'\n";
        return 2;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << error.what() << '\n';
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Ctrl-C or a kill in the middle of a write leaves nothing beside the user's file; commands
    // that cancel more gently (download, geotag) put their own handler in place while they run.
    corvane::removeTemporariesOnTermination();
    if (argc < 2 || isHelpOption(argv[1])) {
        printUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string_view name = argv[1];
    if (name == "--version") {
        std::cout << "corvane-cli " CORVANE_VERSION "\n";
        return 0;
    }
    for (const auto& command : corvane::cli::commands()) {
        if (command.name == name) {
            return runCommand(command, corvane::cli::Arguments(argv + 2, argv + argc));
        }
    }
    std::cerr << "corvane-cli: unknown command '" << name << "'\n";
    printUsage(std::cerr);
    return 2;
}
