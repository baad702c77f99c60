#include "export/kmz_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>

#include "export/kmz_crc32.h"

namespace corvane {

namespace {

// Raw deflate (no zlib wrapper), the window and memory zlib uses by default.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
constexpr std::size_t kOutputStep = 1 << 18;

}  // namespace

Deflater::Deflater(int level) : level_(level), stream_(std::make_unique<z_stream>()) {
    if (deflateInit2(stream_.get(), level, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
}

Deflater::~Deflater() {
    deflateEnd(stream_.get());
}

void Deflater::deflateInput(const char* data, std::size_t size, int flush) {
    crc_ = updateCrc32(crc_, std::as_bytes(std::span(data, size)));
    size_ += size;
    stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    // zlib counts input in unsigned int: feed a larger block in parts.
    constexpr std::size_t kMostAtOnce = std::numeric_limits<unsigned>::max();
    for (;;) {
        const std::size_t part = std::min(size, kMostAtOnce);
        stream_->avail_in = static_cast<uInt>(part);
        size -= part;
        const int step = size == 0 ? flush : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            if (deflated_.size() - used_ < kOutputStep) {
                deflated_.resize(std::max(2 * deflated_.size(), used_ + kOutputStep));
            }
            stream_->next_out = reinterpret_cast<Bytef*>(deflated_.data() + used_);
            stream_->avail_out = static_cast<uInt>(kOutputStep);
            status = deflate(stream_.get(), step);
            used_ += kOutputStep - stream_->avail_out;
        } while (stream_->avail_out == 0 || (step == Z_FINISH && status != Z_STREAM_END));
        if (size == 0) {
            return;
        }
    }
}

std::streamsize Deflater::xsputn(const char* data, std::streamsize count) {
    deflateInput(data, static_cast<std::size_t>(count), Z_NO_FLUSH);
    return count;
}

Deflater::int_type Deflater::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        const char one = traits_type::to_char_type(c);
        deflateInput(&one, 1, Z_NO_FLUSH);
    }
    return traits_type::not_eof(c);
}

void Deflater::finish() {
    deflateInput(nullptr, 0, Z_FINISH);
}

}  // namespace corvane
