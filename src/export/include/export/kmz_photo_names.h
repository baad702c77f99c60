#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

// Names the photos of a KMZ archive at its root: each photo under its own file name, and a photo
// whose name another one already took (ignoring case, as the viewers' platforms do) under that
// name with "_2", "_3"... before its extension, so no photo hides another.
class KmzPhotoNames {
public:
    // Names already in use in the archive (the KML document).
    explicit KmzPhotoNames(std::initializer_list<std::string_view> reserved);

    // A name no photo has yet, for a photo file called fileName.
    std::string take(const std::filesystem::path& fileName);

private:
    std::set<std::string> used_;
};

// The name as a relative URL: every byte but letters, digits and "-._~" percent-encoded, so the
// link resolves to the entry of that name and cannot close the quote, the HTML or the CDATA
// section around it.
std::string relativeUrl(std::string_view name);

}  // namespace corvane
