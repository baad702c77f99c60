#pragma once

#include <filesystem>
#include <string_view>

namespace corvane::device {

// Writes bytes to a new file in target's folder and renames it over target only once every byte
// is on disk, so target holds either its old content or the new one, never a part. The new file
// gets the permissions a freshly created file would get. Throws DeviceError on failure, leaving
// target untouched and no temporary file behind.
void replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace corvane::device
