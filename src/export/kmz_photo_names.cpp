/*
 * Hands out archive names for photos that differ from each other and from the reserved names after
 * case folding, and percent-encodes a name for use as a relative URL.
 */
#include "export/kmz_photo_names.h"

#include "tracklog/text_encoding.h"

namespace corvane {

KmzPhotoNames::KmzPhotoNames(std::initializer_list<std::string_view> reserved) {
    for (const std::string_view name : reserved) {
        used_.insert(foldCase(name));
    }
}

std::string KmzPhotoNames::take(const std::filesystem::path& fileName) {
    std::string name = fileName.string();
    // A clash retries with _2, _3 and so on before the extension: with "photo.jpg" used,
    // "Photo.JPG" becomes "Photo_2.JPG".
    for (int copy = 2; used_.contains(foldCase(name)); ++copy) {
        name =
            fileName.stem().string() + "_" + std::to_string(copy) + fileName.extension().string();
    }
    used_.insert(foldCase(name));
    return name;
}

std::string relativeUrl(std::string_view name) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string url;
    // Works byte by byte, so each byte of a multibyte UTF-8 character gets its own escape; a space
    // becomes %20.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            url.push_back(c);
        } else {
            url.push_back('%');
            url.push_back(kHex[byte >> 4]);
            url.push_back(kHex[byte & 0xF]);
        }
    }
    return url;
}

}  // namespace corvane
