/*
 * File helpers for tests. The data folder comes from an environment variable, or else from a path
 * built in. TempDir creates a unique folder and removes it with all its contents when destroyed.
 * Whole files are read and written as raw bytes.
 */
#include "test_paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corvane::test {

namespace {
// The environment may point elsewhere; the build records where the source tree keeps them.
std::filesystem::path fromEnvironment(const char* name, const char* builtIn) {
    // A set variable wins even when it is empty.
    const char* value = std::getenv(name);
    return value != nullptr ? value : builtIn;
}
}  // namespace

std::filesystem::path dataDir() {
    return fromEnvironment("CORVANE_TEST_DATA", CORVANE_DEFAULT_TEST_DATA);
}

TempDir::TempDir() {
    // mkdtemp replaces the Xs in place, so it needs the string's writable buffer. The path is only
    // stored once creation succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner rights are added back first, so that a test that made something read-only does not
    // stop removal. Errors are swallowed so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Failure is checked once after the write, which covers both a file that could not be opened
    // and a write that failed.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace corvane::test
