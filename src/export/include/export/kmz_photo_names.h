#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A photo going into the archive: where it is read from and the name it gets at the archive root.
struct KmzPhoto {
    std::filesystem::path source;
    std::string archiveName;
};

// Names the photos of a KMZ archive: each photo file once, under its own file name, and a photo
// whose name another photo already took (ignoring case, as the viewers' platforms do) under that
// name with "_2", "_3"... before its extension, so no photo hides another.
class KmzPhotoNames {
public:
    // Names already in use in the archive (the KML document).
    explicit KmzPhotoNames(std::initializer_list<std::string_view> reserved);

    // The archive name of the photo at source, naming it on first sight.
    const std::string& add(const std::filesystem::path& source);
    // The photos in the order first added.
    const std::vector<KmzPhoto>& photos() const { return photos_; }

private:
    std::string freeName(const std::filesystem::path& fileName);

    std::set<std::string> used_;
    std::map<std::filesystem::path, std::size_t> bySource_;
    std::vector<KmzPhoto> photos_;
};

// The name as a relative URL: every byte but letters, digits and "-._~" percent-encoded, so the
// link resolves to the entry of that name and cannot close the quote, the HTML or the CDATA
// section around it.
std::string relativeUrl(std::string_view name);

}  // namespace corvane
