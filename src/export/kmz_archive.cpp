#include "export/kmz_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "export/kmz_block_relay.h"
#include "export/kmz_crc32.h"
#include "export/kmz_photo_file.h"
#include "export/kmz_zip_writer.h"
#include "tracklog/closable_queue.h"

namespace corvane {

namespace {

// Large enough that the system calls cost little, small enough that a block is still in the
// processor's cache when it is summed and when it is written.
constexpr std::size_t kBlockSize = 1 << 20;

[[noreturn]] void photoFailed(const KmzPhoto& photo, const std::string& reason) {
    throw KmzPhotoError("The photo \"" + photo.source.string() + "\" " + reason);
}

[[noreturn]] void photoChanged(const KmzPhoto& photo) {
    photoFailed(photo, "changed while the archive was being written");
}

// Opened with every check of the first time, so that nothing else is packed in its place.
std::unique_ptr<KmzPhotoFile> openPhoto(const KmzPhoto& photo) {
    try {
        return std::make_unique<KmzPhotoFile>(photo.source, photo.byPreview
                                                                ? KmzPhotoFile::Content::Any
                                                                : KmzPhotoFile::Content::Jpeg);
    } catch (const PhotoRefused& refused) {
        photoFailed(photo, std::string("can no longer be packed: ") + refused.what());
    }
}

std::time_t secondsOf(std::int64_t nanoseconds) {
    return static_cast<std::time_t>(nanoseconds / 1'000'000'000);
}

// Reads the photo once, a block at a time, and sums each block while it is in the cache; the
// relay writes it beside the reading of the next. The CRC-32 is always that of the bytes packed,
// and only one copy of the photo passes through this process.
void packPhoto(ZipWriter& zip, BlockRelay& relay, const KmzPhoto& photo) {
    const std::unique_ptr<KmzPhotoFile> file = openPhoto(photo);
    const PhotoIdentity& identity = file->identity();
    const std::uint64_t offset =
        zip.addEntry({photo.archiveName, ZipEntry::Method::Stored, 0, 0, identity.size,
                      identity.size, secondsOf(identity.modifiedNanoseconds)});
    std::uint32_t crc = 0;
    for (std::uint64_t done = 0; done < identity.size;) {
        const std::span<char> block = relay.block();
        const std::size_t wanted = std::min<std::uint64_t>(identity.size - done, block.size());
        const ssize_t got = ::read(file->descriptor(), block.data(), wanted);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            photoFailed(photo, std::string("could not be read: ") + std::strerror(errno));
        }
        if (got == 0) {
            photoChanged(photo);
        }
        const auto size = static_cast<std::size_t>(got);
        crc = updateCrc32(crc, std::as_bytes(block.first(size)));
        relay.handOver(size, offset + done);
        done += size;
    }
    // Written to while it was read, it may be torn: better no archive than a damaged photo.
    if (!file->isUnchanged()) {
        photoChanged(photo);
    }
    zip.setLastCrc32(crc);
}

// A photo that is no JPEG goes in as the preview it embeds, held in memory: a few hundred
// kilobytes, taken from the very file checked.
void packPreview(ZipWriter& zip, const KmzPhoto& photo, const KmzPhotoPreview& preview) {
    const std::unique_ptr<KmzPhotoFile> file = openPhoto(photo);
    const std::optional<std::string> bytes = preview.appliesTo(photo.source)
                                                 ? preview.jpegPreview(file->descriptorPath())
                                                 : std::nullopt;
    if (!bytes || !startsAsJpeg(*bytes, bytes->size()) || !file->isUnchanged()) {
        photoChanged(photo);
    }
    const std::uint32_t crc = updateCrc32(0, std::as_bytes(std::span(*bytes)));
    zip.addEntry({photo.archiveName, ZipEntry::Method::Stored, 0, crc, bytes->size(), bytes->size(),
                  secondsOf(file->identity().modifiedNanoseconds)},
                 *bytes);
}

}  // namespace

// Packs the photos in the order they come, on a thread of its own; the relay beside it writes
// each block while the next is read.
class KmzArchiveWriter::Packer {
public:
    Packer(SafeReplace& file, const KmzPhotoPreview& preview, const std::atomic<bool>& cancel)
        : file_(file), preview_(preview), cancel_(cancel), zip_(file.descriptor()), thread_([this] {
              run();
          }) {}
    ~Packer() {
        if (thread_.joinable()) {
            photos_.abandon();
            thread_.join();
        }
    }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    void hand(KmzPhoto photo) { photos_.push(std::move(photo)); }

    // Waits until every photo handed over is packed, then writes the document and the central
    // directory. Throws what packing threw, or KmzCancelled for a cancel that came after the last
    // photo.
    void finish(const std::string& kmlName, const Deflater& kml) {
        photos_.close();
        thread_.join();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (cancel_.load()) {
            throw KmzCancelled();
        }
        try {
            const std::size_t document = zip_.entryCount();
            zip_.addEntry({kmlName, ZipEntry::Method::Deflated, kml.level(), kml.crc32(),
                           kml.size(), kml.deflated().size(), std::time(nullptr)},
                          kml.deflated());
            zip_.finish(document);
        } catch (const std::system_error& error) {
            throw writeError(error);
        }
    }

private:
    void run() {
        try {
            BlockRelay relay(kBlockSize, [this](std::string_view bytes, std::uint64_t offset) {
                zip_.write(offset, bytes);
                // The disk may start on the photo now rather than at the commit, and work while
                // the next ones are read. Only a hint: the commit's sync is what counts.
                ::sync_file_range(file_.descriptor(), static_cast<off64_t>(offset),
                                  static_cast<off64_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
            });
            while (const std::optional<KmzPhoto> photo = photos_.pop()) {
                if (cancel_.load()) {
                    throw KmzCancelled();
                }
                if (photo->byPreview) {
                    packPreview(zip_, *photo, preview_);
                } else {
                    packPhoto(zip_, relay, *photo);
                }
            }
            relay.wait();
        } catch (const std::system_error& error) {
            failure_ = std::make_exception_ptr(writeError(error));
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    // A failed write, named as every failed write of a user's file is.
    FileWriteError writeError(const std::system_error& error) const {
        return FileWriteError(file_.target(), error.code().value());
    }

    SafeReplace& file_;
    const KmzPhotoPreview& preview_;
    const std::atomic<bool>& cancel_;
    ZipWriter zip_;  // the thread's alone until finish() has joined it
    std::exception_ptr failure_;
    ClosableQueue<KmzPhoto> photos_;
    std::thread thread_;
};

KmzArchiveWriter::KmzArchiveWriter(SafeReplace& file, const KmzPhotoPreview& preview,
                                   const std::atomic<bool>& cancel)
    : packer_(std::make_unique<Packer>(file, preview, cancel)) {}

KmzArchiveWriter::~KmzArchiveWriter() = default;

void KmzArchiveWriter::pack(KmzPhoto photo) {
    packer_->hand(std::move(photo));
}

void KmzArchiveWriter::finish(const std::string& kmlName, const Deflater& kml) {
    packer_->finish(kmlName, kml);
}

}  // namespace corvane
