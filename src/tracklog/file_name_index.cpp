/*
 * Maps case-folded file names to the ascending indices of the fixes that carry them, and keeps
 * those lists in step as fixes are renamed or erased. Each list stays sorted, so add and remove
 * can binary-search it. A name whose list empties is dropped from the map.
 */
#include "tracklog/file_name_index.h"

#include <algorithm>

#include "tracklog/text_encoding.h"

namespace corvane {

FileNameIndex::FileNameIndex(std::span<const TrackPoint> fixes) {
    for (std::uint32_t fix = 0; fix < fixes.size(); ++fix) {
        if (!fixes[fix].fileName.empty()) {
            // Fixes come in ascending order, so each list stays sorted by appending.
            fixesByName_[foldCase(fixes[fix].fileName.view())].push_back(fix);
        }
    }
}

// Empty names are never indexed, so they match nothing; the span views the map's own vector and
// may go stale once the index changes.
std::span<const std::uint32_t> FileNameIndex::fixesNamed(std::string_view name) const {
    if (name.empty()) {
        return {};
    }
    const auto found = fixesByName_.find(foldCase(name));
    if (found == fixesByName_.end()) {
        return {};
    }
    return found->second;
}

// Names that differ only in case fold to the same key, so such a rename moves the fix out of a
// list and back into it.
void FileNameIndex::rename(std::uint32_t fix, std::string_view before, std::string_view after) {
    if (before == after) {
        return;
    }
    remove(fix, before);
    add(fix, after);
}

// Every fix after the erased one moves down one place, so indices above fix are decremented in
// each list, which keeps each list sorted.
void FileNameIndex::erase(std::uint32_t fix, std::string_view name) {
    remove(fix, name);
    for (auto& [folded, fixes] : fixesByName_) {
        for (std::uint32_t& held : fixes) {
            if (held > fix) {
                --held;
            }
        }
    }
}

void FileNameIndex::add(std::uint32_t fix, std::string_view name) {
    if (name.empty()) {
        return;
    }
    std::vector<std::uint32_t>& fixes = fixesByName_[foldCase(name)];
    // Inserting at lower_bound keeps the list ascending; a fix already present is inserted a
    // second time.
    fixes.insert(std::lower_bound(fixes.begin(), fixes.end(), fix), fix);
}

void FileNameIndex::remove(std::uint32_t fix, std::string_view name) {
    if (name.empty()) {
        return;
    }
    const auto found = fixesByName_.find(foldCase(name));
    if (found == fixesByName_.end()) {
        return;
    }
    std::vector<std::uint32_t>& fixes = found->second;
    const auto at = std::lower_bound(fixes.begin(), fixes.end(), fix);
    // Only an exact match is erased, so removing a fix that is not listed leaves the list as it
    // was.
    if (at != fixes.end() && *at == fix) {
        fixes.erase(at);
    }
    if (fixes.empty()) {
        fixesByName_.erase(found);
    }
}

}  // namespace corvane
