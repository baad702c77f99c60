#pragma once

#include <string>
#include <vector>

namespace corvane::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the batch tool with arguments (no shell in between) and collects what it prints.
CliResult runCli(const std::vector<std::string>& arguments);

}  // namespace corvane::test
