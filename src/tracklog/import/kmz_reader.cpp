/*
 * Opens a KMZ archive from a file or from a caller's buffer with libzip, picks its KML entry and
 * exposes that entry's uncompressed bytes as a ByteSource. Archive owns the zip handle and Entry
 * owns the open entry. entry_ is declared after archive_, so it is destroyed first and the entry
 * closes before the archive is discarded. Every failure to open, find or read the document throws
 * TrackImportError naming the file.
 */
#include "kmz_reader.h"

#include <zip.h>

#include <string>

#include "tracklog/text_encoding.h"

namespace corvane::import {

struct KmzDocument::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip != nullptr) {
            // The archive is open read-only, so discarding drops the handle without writing
            // anything back.
            zip_discard(zip);
        }
    }
};

class KmzDocument::Entry : public ByteSource {
public:
    Entry(zip_file_t* entry, const std::filesystem::path& file) : entry_(entry), file_(file) {}
    ~Entry() override { zip_fclose(entry_); }
    std::size_t read(char* into, std::size_t capacity) override {
        const zip_int64_t count = zip_fread(entry_, into, capacity);
        if (count < 0) {
            throw TrackImportError(file_, 0,
                                   std::string("the KML document of the archive does not read: ") +
                                       zip_file_strerror(entry_));
        }
        return static_cast<std::size_t>(count);
    }

private:
    zip_file_t* entry_;
    // Refers to the same path object the document's file_ refers to, so that path must outlive the
    // reader.
    const std::filesystem::path& file_;
};

namespace {

[[noreturn]] void failOpen(const std::filesystem::path& file, zip_error_t& error) {
    const std::string reason = zip_error_strerror(&error);
    // Released before the throw, since the message has already been copied out of it.
    zip_error_fini(&error);
    throw TrackImportError(file, 0, "is no readable KMZ archive: " + reason);
}

// doc.kml by convention; the first KML document where an archive names it otherwise.
zip_int64_t documentIndex(zip_t* zip) {
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    zip_int64_t firstKml = -1;
    for (zip_int64_t index = 0; index < entries; ++index) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(index), 0);
        if (name == nullptr) {
            continue;
        }
        const std::string folded = foldCase(name);
        // Only a root entry named doc.kml matches, because the whole folded name is compared. For
        // entries "track.KML" then "Doc.kml" the loop returns 1; without a doc.kml it returns 0;
        // -1 means no KML entry at all.
        if (folded == "doc.kml") {
            return index;
        }
        if (firstKml < 0 && folded.ends_with(".kml")) {
            firstKml = index;
        }
    }
    return firstKml;
}

}  // namespace

KmzDocument::KmzDocument(const std::filesystem::path& file, const std::string_view* bytes)
    : file_(file), archive_(std::make_unique<Archive>()) {
    zip_error_t error;
    zip_error_init(&error);
    if (bytes != nullptr) {
        // With freep 0 the archive reads the caller's bytes in place, so they must stay alive as
        // long as the document.
        zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
        if (source == nullptr) {
            failOpen(file, error);
        }
        archive_->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (archive_->zip == nullptr) {
            // A source that failed to open remains the caller's to free.
            zip_source_free(source);
        }
    } else {
        int code = 0;
        archive_->zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
        if (archive_->zip == nullptr) {
            // Turns the plain code from zip_open into the same error object that failOpen reads.
            zip_error_init_with_code(&error, code);
        }
    }
    if (archive_->zip == nullptr) {
        failOpen(file, error);
    }
    zip_error_fini(&error);
    const zip_int64_t index = documentIndex(archive_->zip);
    if (index < 0) {
        throw TrackImportError(file, 0, "the KMZ archive holds no KML document");
    }
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) != 0) {
        // size_ stays 0 when the stat gives no size.
        size_ = status.size;
    }
    zip_file_t* entry = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) {
        throw TrackImportError(file, 0,
                               std::string("the KML document of the archive does not open: ") +
                                   zip_strerror(archive_->zip));
    }
    entry_ = std::make_unique<Entry>(entry, file_);
}

KmzDocument::~KmzDocument() = default;

ByteSource& KmzDocument::source() {
    return *entry_;
}

}  // namespace corvane::import
