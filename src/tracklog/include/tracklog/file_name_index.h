#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tracklog/track_point.h"

namespace corvane {

// The fixes that hold a FILENAME, by name with letter case folded as equalsIgnoringCase folds it:
// asking whether a photo is recorded then costs one hash look-up instead of a pass over the log.
// Fixes are named by their index in the log; fixes without a name are not held.
class FileNameIndex {
public:
    explicit FileNameIndex(std::span<const TrackPoint> fixes);

    // The fixes holding name, letter case ignored, in ascending order; none for the empty name.
    std::span<const std::uint32_t> fixesNamed(std::string_view name) const;

    // The name of fix changed from before to after (either may be empty).
    void rename(std::uint32_t fix, std::string_view before, std::string_view after);
    // Fix, which held name, left the log: the fixes after it move down by one.
    void erase(std::uint32_t fix, std::string_view name);

private:
    void add(std::uint32_t fix, std::string_view name);
    void remove(std::uint32_t fix, std::string_view name);

    std::unordered_map<std::string, std::vector<std::uint32_t>> fixesByName_;
};

}  // namespace corvane
