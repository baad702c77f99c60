/*
 * Turns the safe-replace component's FileWriteError into a PhotoWriteError carrying the same
 * message text.
 */
#include "atomic_replace.h"

#include "fileio/safe_replace.h"
#include "geotag/gps_tag_writer.h"

namespace corvane {

void replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    try {
        replaceFileContents(file, bytes);
    } catch (const FileWriteError& error) {
        throw PhotoWriteError(error.what());
    }
}

}  // namespace corvane
