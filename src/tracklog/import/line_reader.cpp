/*
 * Splits a ByteSource into lines through one growable buffer. next() scans for a line end and
 * calls refill() to compact the unread tail and read more when it finds none. Returned views point
 * into buffer_, so each one is valid only until the following next().
 */
#include "line_reader.h"

#include <algorithm>
#include <cstring>

namespace corvane::import {

namespace {
constexpr std::size_t kBlockBytes = 1 << 16;
}

std::string_view LineReader::withoutByteOrderMark(std::string_view line) const {
    // lineNumber_ is still 0 only while the first line is being cut.
    if (lineNumber_ == 0 && line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);
    }
    return line;
}

LineReader::LineReader(ByteSource& source, const std::filesystem::path& file)
    : source_(source), file_(file), buffer_(kBlockBytes) {}

bool LineReader::refill() {
    if (endOfInput_) {
        return false;
    }
    // Moves the unread part of a partial line to the front so the read can fill the rest.
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (end_ == buffer_.size()) {
        // From 64 KiB the buffer doubles four times to 1 MiB; a line that still fills it is
        // refused.
        if (buffer_.size() >= kMaxLineBytes) {
            throw TrackImportError(
                file_, lineNumber_ + 1,
                "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        buffer_.resize(buffer_.size() * 2);
    }
    const std::size_t count = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    source_.reportProgress();
    end_ += count;
    // Set on the first empty read, so later calls return false at once.
    endOfInput_ = count == 0;
    return count > 0;
}

bool LineReader::next(std::string_view& line) {
    std::size_t scanFrom = begin_;
    for (;;) {
        if (skipLineFeed_ && begin_ < end_) {
            // The LF of a CR LF that a block boundary split.
            skipLineFeed_ = false;
            if (buffer_[begin_] == '\n') {
                ++begin_;
            }
            scanFrom = begin_;
        }
        const char* data = buffer_.data();
        const auto lineEnd = std::find_if(data + scanFrom, data + end_,
                                          [](char c) { return c == '\n' || c == '\r'; });
        if (lineEnd != data + end_) {
            const std::size_t at = static_cast<std::size_t>(lineEnd - data);
            line = withoutByteOrderMark(std::string_view(data + begin_, at - begin_));
            begin_ = at + 1;
            if (*lineEnd == '\r') {
                skipLineFeed_ = true;
            }
            ++lineNumber_;
            return true;
        }
        // This is the offset of the unscanned bytes once refill has moved them to the front, so a
        // long line is not scanned again.
        scanFrom = end_ - begin_;
        if (!refill()) {
            if (begin_ == end_) {
                return false;
            }
            // A last line without a line end, returned once.
            line = withoutByteOrderMark(std::string_view(buffer_.data() + begin_, end_ - begin_));
            begin_ = end_;
            ++lineNumber_;
            return true;
        }
    }
}

}  // namespace corvane::import
