#include "export/kmz_photo_names.h"

#include "tracklog/text_encoding.h"

namespace corvane {

KmzPhotoNames::KmzPhotoNames(std::initializer_list<std::string_view> reserved) {
    for (const std::string_view name : reserved) {
        used_.insert(foldCase(name));
    }
}

std::string KmzPhotoNames::freeName(const std::filesystem::path& fileName) {
    std::string name = fileName.string();
    for (int copy = 2; used_.contains(foldCase(name)); ++copy) {
        name =
            fileName.stem().string() + "_" + std::to_string(copy) + fileName.extension().string();
    }
    used_.insert(foldCase(name));
    return name;
}

const std::string& KmzPhotoNames::add(const std::filesystem::path& source) {
    const std::filesystem::path key = source.lexically_normal();
    const auto [entry, isNew] = bySource_.try_emplace(key, photos_.size());
    if (isNew) {
        photos_.push_back({source, freeName(source.filename())});
    }
    return photos_[entry->second].archiveName;
}

std::string relativeUrl(std::string_view name) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string url;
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
