#include "export/kmz_archive.h"

#include <zip.h>

#include <stdexcept>

namespace corvane {

namespace {

[[noreturn]] void failArchive(const std::filesystem::path& target, const std::string& reason) {
    throw std::runtime_error("Cannot write \"" + target.string() + "\": " + reason);
}

// Discards the archive unless it was closed, so libzip's temporary file goes with it.
struct ArchiveHandle {
    zip_t* archive = nullptr;
    ~ArchiveHandle() {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }
};

void addFile(ArchiveHandle& handle, const std::filesystem::path& target, const std::string& name,
             const std::filesystem::path& source, zip_int32_t method, zip_uint32_t level) {
    zip_source_t* data = zip_source_file(handle.archive, source.c_str(), 0, 0);
    if (data == nullptr) {
        failArchive(target, source.string() + ": " + zip_strerror(handle.archive));
    }
    const zip_int64_t index =
        zip_file_add(handle.archive, name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(data);
        failArchive(target, zip_strerror(handle.archive));
    }
    if (zip_set_file_compression(handle.archive, static_cast<zip_uint64_t>(index), method, level) !=
        0) {
        failArchive(target, zip_strerror(handle.archive));
    }
}

int cancelRequested(zip_t*, void* flag) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

void writeKmzArchive(const std::filesystem::path& target, const std::string& kmlName,
                     const std::filesystem::path& kmlFile, const std::vector<KmzPhoto>& photos,
                     const std::atomic<bool>& cancel) {
    int error = 0;
    // libzip builds the archive in a temporary file beside target and renames it over target
    // when zip_close succeeds, so a failed or cancelled archive never replaces the old one.
    ArchiveHandle handle{zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error)};
    if (handle.archive == nullptr) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const std::string text = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        failArchive(target, text);
    }
    addFile(handle, target, kmlName, kmlFile, ZIP_CM_DEFLATE, 9);
    for (const KmzPhoto& photo : photos) {
        addFile(handle, target, photo.archiveName, photo.source, ZIP_CM_STORE, 0);
    }
    zip_register_cancel_callback_with_state(handle.archive, cancelRequested, nullptr,
                                            const_cast<std::atomic<bool>*>(&cancel));
    if (zip_close(handle.archive) != 0) {
        if (cancel.load()) {
            throw KmzCancelled();
        }
        failArchive(target, zip_strerror(handle.archive));
    }
    handle.archive = nullptr;
}

}  // namespace corvane
