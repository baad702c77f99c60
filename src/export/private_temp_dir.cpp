/*
 * Owns a fresh, uniquely named folder under the system temporary directory: it is made on
 * construction and removed with all its contents on destruction, and a failure to create it throws
 * with the system's reason.
 */
#include "export/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace corvane {

PrivateTempDir::PrivateTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-XXXXXX").string();
    // mkdtemp creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a temporary folder in \"" +
                                 std::filesystem::temp_directory_path().string() +
                                 "\": " + std::strerror(errno));
    }
    path_ = pattern;
}

PrivateTempDir::~PrivateTempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvane
