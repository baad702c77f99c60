#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "byte_source.h"

namespace corvane::import {

// The KML document of a KMZ archive: doc.kml, or else the first entry named *.kml.
class KmzDocument {
public:
    // The archive in file, or (when bytes is given) in memory, with file naming it. Throws
    // TrackImportError when it is no zip archive or holds no KML document.
    KmzDocument(const std::filesystem::path& file, const std::string_view* bytes);
    ~KmzDocument();
    KmzDocument(const KmzDocument&) = delete;
    KmzDocument& operator=(const KmzDocument&) = delete;

    // The document's uncompressed bytes, streaming.
    ByteSource& source();
    std::uint64_t size() const { return size_; }

private:
    class Entry;
    const std::filesystem::path& file_;
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::unique_ptr<Entry> entry_;
    std::uint64_t size_ = 0;
};

}  // namespace corvane::import
