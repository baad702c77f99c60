#pragma once

#include <filesystem>

namespace corvane {

// A folder only this user can enter, under the system's temporary folder, removed with its
// content when the object goes: scratch files never land in the user's folders.
class PrivateTempDir {
public:
    PrivateTempDir();
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace corvane
