#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "export/kmz_block_relay.h"

struct z_stream_s;

namespace corvane {

// A stream buffer that deflates what is written to it into memory (raw deflate, as a ZIP entry
// holds it) and keeps the CRC-32 and size of the text, so that the entry's header can be written
// before its data. Deflated, a document takes a small part of its text's room. The text is
// deflated on a second thread, a block at a time, while the writer fills the next block:
// building a large document and deflating it take about as long.
class Deflater : public std::streambuf {
public:
    explicit Deflater(int level);
    ~Deflater() override;
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Ends the deflated stream; the stream takes nothing more. Throws what deflating met
    // (running out of memory).
    void finish();

    int level() const { return level_; }
    std::string_view deflated() const { return {deflated_.data(), used_}; }
    std::uint32_t crc32() const { return crc_; }
    std::uint64_t size() const { return size_; }

protected:
    int_type overflow(int_type c) override;

private:
    struct StreamEnd {
        void operator()(z_stream_s* stream) const;
    };
    void deflateBlock(std::string_view text, int flush);
    void fillNextBlock();

    int level_;
    std::unique_ptr<z_stream_s, StreamEnd> stream_;
    // Grown ahead of need; the first used_ bytes hold the deflated text.
    std::string deflated_;
    std::size_t used_ = 0;
    std::uint32_t crc_ = 0;
    std::uint64_t size_ = 0;
    bool finished_ = false;
    // Last, so that its thread ends before the stream it deflates into goes.
    BlockRelay relay_;
};

}  // namespace corvane
