#pragma once

#include <cctype>
#include <string>

namespace corvane::test {

// A case's description as a GoogleTest name: letters and digits kept, anything else '_'.
inline std::string testCaseName(const std::string& description) {
    std::string name;
    for (const char c : description) {
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    }
    return name;
}

}  // namespace corvane::test
