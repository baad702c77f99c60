#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// Replaces a photo's content through the safe-replace component (synced, permissions kept, links
// written through, a file the user may not write refused), with its failures as PhotoWriteError:
// Cannot create file "<path>". <reason>
void replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace corvane
