#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace corvane {

// Why a photo stays out of an archive; what() says it in words ("it is not a JPEG image").
struct PhotoRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file a fix's PATH and FILENAME name. A log is outside input and an archive is shared, so
// the name must be a plain file name (no folder separator, neither "." nor "..") and the folder
// a full path, as the photo mapping records it: a log cannot reach beyond the folder it names,
// nor into whatever folder the program happens to run in. Throws PhotoRefused.
std::filesystem::path photoPathOf(std::string_view folder, std::string_view fileName);

// Which file a photo is (device and inode: one file under two paths is one photo) and what
// tells whether it was written to (size and times).
struct PhotoIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const PhotoIdentity&) const = default;
};

// Whether bytes begin as a JPEG image does: the start of image followed by a well-formed segment
// that ends within size bytes.
bool startsAsJpeg(std::string_view bytes, std::uint64_t size);

// A photo open for packing: a regular file that is a JPEG image by its content (the start of
// image followed by a well-formed segment), whatever its name says. The name itself must not
// be a symbolic link: a link at a photo's name packs whatever file the link's maker chose, and
// the archive is then shared; the folders on the way are followed, since a photo folder that is
// a link is common. Pipes and devices are refused before they are opened, so a log naming one
// cannot block the export or stir a device.
class KmzPhotoFile {
public:
    // What the file's content must be: a JPEG, or anything (a RAW photo whose embedded preview
    // is packed in its place).
    enum class Content { Jpeg, Any };

    // Throws PhotoRefused.
    explicit KmzPhotoFile(const std::filesystem::path& path, Content content = Content::Jpeg);
    ~KmzPhotoFile();
    KmzPhotoFile(const KmzPhotoFile&) = delete;
    KmzPhotoFile& operator=(const KmzPhotoFile&) = delete;

    int descriptor() const { return fd_; }
    // A path that names this very file, whatever happens to its name meanwhile, for readers that
    // take a path: "/proc/self/fd/N".
    std::filesystem::path descriptorPath() const;
    bool isJpeg() const { return jpeg_; }
    // As the file was when opened.
    const PhotoIdentity& identity() const { return identity_; }
    // Whether the file still is as it was when opened: written to since, it may no longer match
    // what was read of it.
    bool isUnchanged() const;

private:
    int fd_ = -1;
    PhotoIdentity identity_;
    bool jpeg_ = false;
};

}  // namespace corvane
