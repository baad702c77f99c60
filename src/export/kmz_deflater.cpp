#include "export/kmz_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <span>

#include "export/kmz_crc32.h"

namespace corvane {

namespace {

// Raw deflate (no zlib wrapper), the window and memory zlib uses by default.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// Large enough that handing a block over costs little, small enough to stay in the cache.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kOutputStep = 1 << 18;

}  // namespace

void Deflater::StreamEnd::operator()(z_stream_s* stream) const {
    deflateEnd(stream);
    delete stream;
}

Deflater::Deflater(int level)
    : level_(level),
      stream_(new z_stream{}),
      relay_(kBlockSize,
             [this](std::string_view text, std::uint64_t) { deflateBlock(text, Z_NO_FLUSH); }) {
    if (deflateInit2(stream_.get(), level, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    fillNextBlock();
}

Deflater::~Deflater() = default;

void Deflater::fillNextBlock() {
    const std::span<char> block = relay_.block();
    setp(block.data(), block.data() + block.size());
}

void Deflater::deflateBlock(std::string_view text, int flush) {
    crc_ = updateCrc32(crc_, std::as_bytes(std::span(text)));
    size_ += text.size();
    stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream_->avail_in = static_cast<uInt>(text.size());
    int status = Z_OK;
    do {
        if (deflated_.size() - used_ < kOutputStep) {
            deflated_.resize(std::max(2 * deflated_.size(), used_ + kOutputStep));
        }
        stream_->next_out = reinterpret_cast<Bytef*>(deflated_.data() + used_);
        stream_->avail_out = static_cast<uInt>(kOutputStep);
        status = deflate(stream_.get(), flush);
        used_ += kOutputStep - stream_->avail_out;
    } while (stream_->avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

Deflater::int_type Deflater::overflow(int_type c) {
    if (finished_) {
        return traits_type::eof();
    }
    relay_.handOver(static_cast<std::size_t>(pptr() - pbase()));
    fillNextBlock();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

void Deflater::finish() {
    relay_.handOver(static_cast<std::size_t>(pptr() - pbase()));
    relay_.wait();
    finished_ = true;
    setp(nullptr, nullptr);
    // The relay's thread is idle now: the end of the stream may be written from here.
    deflateBlock({}, Z_FINISH);
}

}  // namespace corvane
