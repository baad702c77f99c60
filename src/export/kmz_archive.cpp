#include "export/kmz_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <span>
#include <system_error>
#include <thread>

#include "export/kmz_crc32.h"
#include "export/kmz_zip_writer.h"

namespace corvane {

namespace {

// Large enough that the system calls cost little, small enough to stay in the processor's cache
// between the read and the sum.
constexpr std::size_t kReadBlock = 1 << 20;

[[noreturn]] void photoFailed(const KmzPhoto& photo, const std::string& reason) {
    throw KmzPhotoError("The photo \"" + photo.source.string() + "\" " + reason);
}

[[noreturn]] void photoChanged(const KmzPhoto& photo) {
    photoFailed(photo, "changed while the archive was being written");
}

[[noreturn]] void photoUnreadable(const KmzPhoto& photo, int error) {
    photoFailed(photo, std::string("could not be read: ") + std::strerror(error));
}

template <typename Call>
ssize_t retried(Call call) {
    ssize_t result = -1;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Opened with every check of the first time, so that nothing else is packed in its place.
std::unique_ptr<PhotoFile> openPacked(const KmzPhoto& photo) {
    try {
        return std::make_unique<PhotoFile>(photo.source);
    } catch (const PhotoRefused& refused) {
        photoFailed(photo, std::string("can no longer be packed: ") + refused.what());
    }
}

// A photo's CRC-32 and the state of its file when it was read, so that the bytes packed later
// are known to be the ones summed.
struct PhotoChecksum {
    PhotoIdentity identity;
    std::uint32_t crc32 = 0;
};

PhotoChecksum checksumOf(const KmzPhoto& photo) {
    const std::unique_ptr<PhotoFile> file = openPacked(photo);
    std::vector<std::byte> block(kReadBlock);
    std::uint32_t crc = 0;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got =
            retried([&] { return ::read(file->descriptor(), block.data(), block.size()); });
        if (got < 0) {
            photoUnreadable(photo, errno);
        }
        if (got == 0) {
            break;
        }
        crc = updateCrc32(crc, std::span(block.data(), static_cast<std::size_t>(got)));
        total += static_cast<std::uint64_t>(got);
    }
    if (total != file->identity().size || !file->isUnchanged()) {
        photoChanged(photo);
    }
    return {file->identity(), crc};
}

// The photos' checksums, made in order on a thread of their own while the caller packs the
// photos already summed: reading a photo for its sum and the kernel's copy of the one before
// take about as long.
class PhotoChecksums {
public:
    explicit PhotoChecksums(const std::vector<KmzPhoto>& photos) : promises_(photos.size()) {
        for (auto& promise : promises_) {
            futures_.push_back(promise.get_future());
        }
        thread_ = std::thread([this, &photos] {
            for (std::size_t i = 0; i < photos.size() && !stop_.load(); ++i) {
                try {
                    promises_[i].set_value(checksumOf(photos[i]));
                } catch (...) {
                    promises_[i].set_exception(std::current_exception());
                    return;
                }
            }
        });
    }
    ~PhotoChecksums() {
        stop_ = true;
        thread_.join();
    }
    PhotoChecksums(const PhotoChecksums&) = delete;
    PhotoChecksums& operator=(const PhotoChecksums&) = delete;

    // Waits for the checksum of the photo at index; throws what reading it met.
    PhotoChecksum get(std::size_t index) { return futures_.at(index).get(); }

private:
    std::vector<std::promise<PhotoChecksum>> promises_;
    std::vector<std::future<PhotoChecksum>> futures_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Errors of a copy between two files that only the archive's side gives.
bool isArchiveError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Errors that only say the kernel cannot copy between these two files (another file system).
bool needsCopyThroughMemory(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

void copyThroughMemory(const PhotoFile& source, loff_t from, loff_t to, loff_t end,
                       const KmzPhoto& photo, const SafeReplace& file) {
    std::vector<char> block(kReadBlock);
    while (from < end) {
        const auto wanted = static_cast<std::size_t>(std::min<loff_t>(end - from, kReadBlock));
        const ssize_t got =
            retried([&] { return ::pread(source.descriptor(), block.data(), wanted, from); });
        if (got < 0) {
            photoUnreadable(photo, errno);
        }
        if (got == 0) {
            photoChanged(photo);
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = retried([&] {
                return ::pwrite(file.descriptor(), block.data() + put,
                                static_cast<std::size_t>(got - put), to + put);
            });
            if (wrote < 0) {
                throw FileWriteError(file.target(), errno);
            }
            put += wrote;
        }
        from += got;
        to += got;
    }
}

// The kernel copies the bytes from file to file: they never pass through this process.
void copyPhoto(SafeReplace& file, std::uint64_t offset, const KmzPhoto& photo,
               const PhotoChecksum& checksum) {
    const std::unique_ptr<PhotoFile> source = openPacked(photo);
    if (source->identity() != checksum.identity) {
        photoChanged(photo);
    }
    loff_t from = 0;
    auto to = static_cast<loff_t>(offset);
    const auto end = static_cast<loff_t>(checksum.identity.size);
    while (from < end) {
        const ssize_t copied = retried([&] {
            return ::copy_file_range(source->descriptor(), &from, file.descriptor(), &to,
                                     static_cast<std::size_t>(end - from), 0);
        });
        if (copied < 0 && needsCopyThroughMemory(errno)) {
            copyThroughMemory(*source, from, to, end, photo, file);
            break;
        }
        if (copied < 0 && isArchiveError(errno)) {
            throw FileWriteError(file.target(), errno);
        }
        if (copied < 0) {
            photoUnreadable(photo, errno);
        }
        if (copied == 0) {
            photoChanged(photo);
        }
    }
    if (!source->isUnchanged()) {
        photoChanged(photo);
    }
    // Start writing the photo to the disk now rather than at the commit, so that the disk works
    // while the next photos are copied. Only a hint: the commit's sync is what counts.
    ::sync_file_range(file.descriptor(), static_cast<off64_t>(offset), end, SYNC_FILE_RANGE_WRITE);
}

std::time_t secondsOf(std::int64_t nanoseconds) {
    return static_cast<std::time_t>(nanoseconds / 1'000'000'000);
}

}  // namespace

void writeKmzArchive(SafeReplace& file, const std::string& kmlName, const Deflater& kml,
                     const std::vector<KmzPhoto>& photos, const std::atomic<bool>& cancel) {
    try {
        PhotoChecksums checksums(photos);
        ZipWriter zip(file.descriptor());
        ZipEntry document{kmlName,    ZipEntry::Method::Deflated, kml.level(),       kml.crc32(),
                          kml.size(), kml.deflated().size(),      std::time(nullptr)};
        zip.addEntry(document, kml.deflated());
        for (std::size_t i = 0; i < photos.size(); ++i) {
            if (cancel.load()) {
                throw KmzCancelled();
            }
            const PhotoChecksum checksum = checksums.get(i);
            const ZipEntry entry{photos[i].archiveName,
                                 ZipEntry::Method::Stored,
                                 0,
                                 checksum.crc32,
                                 checksum.identity.size,
                                 checksum.identity.size,
                                 secondsOf(checksum.identity.modifiedNanoseconds)};
            copyPhoto(file, zip.addEntry(entry), photos[i], checksum);
        }
        zip.finish();
    } catch (const std::system_error& error) {
        throw FileWriteError(file.target(), error.code().value());
    }
}

}  // namespace corvane
