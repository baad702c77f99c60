#pragma once

// What benchmarks that make their own data with the generators of tools/ share.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane::bench {

// The path in single quotes for a shell command line.
inline std::string quoted(const std::filesystem::path& path) {
    std::string out = "'";
    for (const char c : path.string()) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

inline void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

// The path an environment variable names, or fallback.
inline std::filesystem::path fromEnvironment(const char* name,
                                             const std::filesystem::path& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : fallback;
}

}  // namespace corvane::bench
