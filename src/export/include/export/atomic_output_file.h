#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

namespace corvane {

// A file written in full or not at all: the text goes to a temporary file in the target's folder,
// which commit renames over the target. Until then the target keeps its old content; a file
// dropped without commit leaves nothing behind. Errors name the target.
class AtomicOutputFile {
public:
    explicit AtomicOutputFile(std::filesystem::path target);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    std::ostream& stream();
    const std::filesystem::path& target() const { return target_; }
    // Flushes, closes and renames; throws when any write failed.
    void commit();

private:
    class FileBuffer;
    [[noreturn]] void fail(int error) const;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::unique_ptr<FileBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};

}  // namespace corvane
