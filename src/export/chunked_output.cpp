#include "export/chunked_output.h"

namespace corvane {

void ChunkedOutput::appendLong(std::string_view text) {
    joinPending();
    if (out_ == nullptr || text.size() < kBlockSize) {
        buffer_.append(text);
        return;
    }
    // A block of its own: passed on as it is, without a copy.
    passOn();
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ChunkedOutput::passOn() {
    out_->write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

void ChunkedOutput::flush() {
    joinPending();
    if (out_ != nullptr) {
        passOn();
        out_->flush();
    }
}

}  // namespace corvane
