#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace corvane {

// A user's file that could not be written; what() names the file as the user gave it and the
// system's reason: Cannot create file "<path>". <reason>
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const std::filesystem::path& file, int error);
};

// Writes one user file in full or not at all, so that neither a failed write nor a power cut
// leaves it half-written or empty. The content goes to a temporary file in the target's folder
// (unnamed where the file system allows it, so that a killed process leaves nothing behind);
// commit syncs the data, renames the temporary over the target and syncs the folder, so that the
// rename only ever reaches the disk after the data it points to. The new file keeps the old one's
// permissions and, where allowed, its owner; a symbolic link stays a link and the file it names is
// replaced. An existing target that the user may not write, or that is not a regular file, is
// refused even where its folder would allow the rename. Dropped without commit, the target keeps
// what it held and the temporary goes.
class SafeReplace {
public:
    explicit SafeReplace(std::filesystem::path target);
    ~SafeReplace();
    SafeReplace(const SafeReplace&) = delete;
    SafeReplace& operator=(const SafeReplace&) = delete;

    // The path as the caller gave it: what error texts name.
    const std::filesystem::path& target() const { return target_; }
    // The temporary's descriptor, for writers that need one (positioned writes, zero copies).
    // Writes through it bypass stream(); use one or the other.
    int descriptor() const { return fd_; }

    void write(std::string_view bytes);
    // A buffered stream over the temporary; its write errors are reported by commit.
    std::ostream& stream();

    // Throws FileWriteError when any write failed or the file cannot be put in place; the target
    // then keeps what it held.
    void commit();

private:
    class Buffer;
    [[noreturn]] void fail(int error) const;
    void discard() noexcept;

    std::filesystem::path target_;
    // Where the data goes: the file the target's links lead to.
    std::filesystem::path destination_;
    int fd_ = -1;
    int folderFd_ = -1;
    // Set when the file system gives no unnamed temporaries: the named one in the folder.
    std::filesystem::path namedTemporary_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};

// The whole content at once.
void replaceFileContents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace corvane
