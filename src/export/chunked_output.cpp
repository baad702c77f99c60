#include "export/chunked_output.h"

namespace corvane {

void ChunkedOutput::passOn() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

void ChunkedOutput::passOnDirectly(std::string_view text) {
    passOn();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ChunkedOutput::flush() {
    passOn();
    out_.flush();
}

}  // namespace corvane
