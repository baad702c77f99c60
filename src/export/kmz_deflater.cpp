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

Deflater::Deflater(int level)
    : level_(level),
      stream_(std::make_unique<z_stream>()),
      filling_(kBlockSize),
      handed_(kBlockSize) {
    if (deflateInit2(stream_.get(), level, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::bad_alloc();
    }
    setp(filling_.data(), filling_.data() + filling_.size());
    thread_ = std::thread([this] { deflateHandedBlocks(); });
}

Deflater::~Deflater() {
    stopThread();
    deflateEnd(stream_.get());
}

void Deflater::stopThread() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !blockHanded_; });
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Deflater::deflateBlock(const char* data, std::size_t size, int flush) {
    crc_ = updateCrc32(crc_, std::as_bytes(std::span(data, size)));
    size_ += size;
    stream_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_->avail_in = static_cast<uInt>(size);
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

void Deflater::deflateHandedBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return blockHanded_ || ending_; });
        if (!blockHanded_) {
            return;
        }
        lock.unlock();
        std::exception_ptr failure;
        try {
            deflateBlock(handed_.data(), handedSize_, Z_NO_FLUSH);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        blockHanded_ = false;
        changed_.notify_all();
    }
}

void Deflater::handOver() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !blockHanded_; });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        std::swap(filling_, handed_);
        handedSize_ = size;
        blockHanded_ = true;
    }
    changed_.notify_all();
    setp(filling_.data(), filling_.data() + filling_.size());
}

Deflater::int_type Deflater::overflow(int_type c) {
    if (!thread_.joinable()) {
        return traits_type::eof();  // finished: the stream takes nothing more
    }
    handOver();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

void Deflater::finish() {
    handOver();
    stopThread();
    setp(nullptr, nullptr);
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    deflateBlock(nullptr, 0, Z_FINISH);
}

}  // namespace corvane
