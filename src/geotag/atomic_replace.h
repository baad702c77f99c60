#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// Replaces an existing file's content with bytes through a temporary file in the same folder and a
// rename, so that readers see the old or the new file, never a half-written one. The new file
// keeps the old one's permission bits; a symbolic link is followed and the file it names replaced.
// A file the user may not write is refused even where its folder would allow the rename. Throws
// PhotoWriteError: Cannot create file "<path>". <reason>
void replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace corvane
