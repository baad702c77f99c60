#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane {

// A photo opened for reading only once its path was found to name a regular file, so that a FIFO
// or a device given as a photo never blocks or floods the run.
class PhotoFile {
public:
    // Throws PhotoNotRegularError when the path names anything but a regular file (links are
    // followed) and PhotoReadError, with the system's reason, when it cannot be opened. Messages
    // call the file what it is to the user: a "photo", a "sidecar".
    explicit PhotoFile(const std::filesystem::path& photo, std::string_view kind = "photo");
    ~PhotoFile();
    PhotoFile(const PhotoFile&) = delete;
    PhotoFile& operator=(const PhotoFile&) = delete;

    // Appends up to count further bytes of the file to bytes and returns how many: fewer than
    // count only at the end of the file.
    std::size_t append(std::string& bytes, std::size_t count);
    // The whole file.
    std::string readAll();
    // The open file, read-only, for readers that take a path: "/proc/self/fd/N" names this very
    // file, whatever happens to its name meanwhile.
    std::filesystem::path descriptorPath() const;

private:
    [[noreturn]] void fail(int error) const;

    std::filesystem::path photo_;
    std::string kind_;
    int fd_ = -1;
};

// Replaces a photo or sidecar the user keeps with bytes through the safe-replace component, so it
// is never left half-written. Throws PhotoWriteError with the system's reason.
void replaceUserFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace corvane
