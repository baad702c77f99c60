#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "import/track_import.h"

namespace corvane::import {

// Where a reader takes its bytes from: a file, memory, an archive entry, a pipe.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to capacity bytes; fewer is fine, 0 only at the end.
    virtual std::size_t read(char* into, std::size_t capacity) = 0;
    // Tells the progress callback, if any, how far the bytes the reader has taken reach. Called
    // on the importing thread, even where another thread reads ahead.
    virtual void reportProgress() {}
};

// A file read with read(2) in the caller's blocks.
class FileByteSource : public ByteSource {
public:
    // Throws TrackImportError when the file cannot be opened.
    explicit FileByteSource(const std::filesystem::path& file);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    std::uint64_t size() const { return size_; }
    std::size_t read(char* into, std::size_t capacity) override;

private:
    std::filesystem::path file_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : rest_(bytes) {}
    std::size_t read(char* into, std::size_t capacity) override;

private:
    std::string_view rest_;
};

// Passes another source's bytes on, counting them for the progress callback and throwing
// ImportCancelled once the cancel flag is set. total is 0 when unknown.
class WatchedByteSource : public ByteSource {
public:
    WatchedByteSource(ByteSource& source, std::uint64_t total, const ImportOptions& options)
        : source_(source), total_(total), options_(options) {}
    std::size_t read(char* into, std::size_t capacity) override;
    void reportProgress() override;

private:
    ByteSource& source_;
    std::uint64_t total_;
    std::atomic<std::uint64_t> done_ = 0;
    const ImportOptions& options_;
};

// Throws ImportCancelled when options' cancel flag is set.
void checkCancel(const ImportOptions& options);

}  // namespace corvane::import
