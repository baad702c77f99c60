#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct z_stream_s;

namespace corvane {

// A stream buffer that deflates what is written to it into memory (raw deflate, as a ZIP entry
// holds it) and keeps the CRC-32 and size of the text, so that the entry's header can be written
// before its data. Deflated, a document takes a small part of its text's room. The text is
// deflated on a thread of its own, a block at a time, while the writer fills the next block:
// building a large document and deflating it take about as long.
class Deflater : public std::streambuf {
public:
    explicit Deflater(int level);
    ~Deflater() override;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Ends the deflated stream; nothing may be written after it. Throws what the deflating
    // thread met (running out of memory).
    void finish();

    int level() const { return level_; }
    std::string_view deflated() const { return {deflated_.data(), used_}; }
    std::uint32_t crc32() const { return crc_; }
    std::uint64_t size() const { return size_; }

protected:
    int_type overflow(int_type c) override;

private:
    // Passes the block written so far to the thread, once it is done with the previous one.
    void handOver();
    void deflateHandedBlocks();
    void deflateBlock(const char* data, std::size_t size, int flush);
    void stopThread();

    int level_;
    std::unique_ptr<z_stream_s> stream_;
    // Grown ahead of need; the first used_ bytes hold the deflated text.
    std::string deflated_;
    std::size_t used_ = 0;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;

    // The block being written (the put area), and the one handed to the thread.
    std::vector<char> filling_;
    std::vector<char> handed_;
    std::size_t handedSize_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blockHanded_ = false;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace corvane
