#include "log_line_source.h"

#include "byte_lanes.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {
constexpr std::size_t kBlockSize = 1 << 20;

bool isLineEnd(char c) {
    return c == '\n' || c == '\r' || c == '\0';
}
}  // namespace

LineSource::LineSource(const ReadAt& readAt, std::uint64_t begin, std::uint64_t recordsEnd,
                       std::uint64_t textEnd)
    : readAt_(readAt),
      recordsEnd_(recordsEnd),
      textEnd_(textEnd),
      // A small text needs no more than its size: a fuzzer or a test reads millions of them.
      buffer_(static_cast<std::size_t>(
          std::clamp<std::uint64_t>(textEnd - std::min(begin, textEnd), 16, kBlockSize))),
      bufferOffset_(begin) {}

bool LineSource::next(std::string_view& line) {
    highBytes_ = false;
    if (done_ || nextRecordOffset() >= recordsEnd_) {
        return false;
    }
    recordStart_ = pos_;
    std::size_t lineEnd = 0;
    if (!scanLine(lineEnd, recordsEnd_)) {
        return false;
    }
    line = std::string_view(buffer_.data() + recordStart_, lineEnd - recordStart_);
    afterFirstLine_ = {line.size(), pos_ - recordStart_, done_, endedByNul_, highBytes_};
    return true;
}

bool LineSource::extend(std::string_view& record) {
    std::size_t lineEnd = 0;
    const bool extended = !done_ && scanLine(lineEnd, textEnd_);
    if (!extended) {
        lineEnd = recordStart_ + record.size();
    }
    record = std::string_view(buffer_.data() + recordStart_, lineEnd - recordStart_);
    return extended;
}

std::string_view LineSource::dropExtension() {
    pos_ = recordStart_ + afterFirstLine_.length;
    done_ = afterFirstLine_.done;
    endedByNul_ = afterFirstLine_.endedByNul;
    highBytes_ = afterFirstLine_.highBytes;
    return std::string_view(buffer_.data() + recordStart_, afterFirstLine_.lineLength);
}

bool LineSource::scanLine(std::size_t& lineEnd, std::uint64_t limit) {
    scanFrom_ = pos_;
    while (true) {
        const std::size_t i = findLineEnd(scanFrom_);
        if (i < end_) {
            const char terminator = buffer_[i];
            // A CR at the end of what is read may be the first half of a CR LF.
            if (terminator != '\r' || i + 1 < end_ || exhausted(limit)) {
                lineEnd = i;
                if (terminator == '\0') {
                    done_ = true;
                    endedByNul_ = true;
                    pos_ = i;
                } else {
                    const bool crlf = terminator == '\r' && i + 1 < end_ && buffer_[i + 1] == '\n';
                    pos_ = i + (crlf ? 2 : 1);
                }
                return true;
            }
        } else if (exhausted(limit)) {
            if (pos_ == end_) {
                return false;
            }
            lineEnd = pos_ = end_;
            return true;
        }
        scanFrom_ = i;
        refill(limit);
    }
}

// The first NUL, CR or LF at or after from, or end_. Skips eight bytes at a time while none of
// them is below 14, which all three are.
std::size_t LineSource::findLineEnd(std::size_t from) {
    std::size_t i = from;
    std::uint64_t seen = 0;
    while (i + 8 <= end_) {
        const std::uint64_t word = loadLanes(buffer_.data() + i);
        if (anyLaneBelow(word, 14)) {
            break;
        }
        seen |= word;
        i += 8;
    }
    while (i < end_ && !isLineEnd(buffer_[i])) {
        seen |= static_cast<unsigned char>(buffer_[i]);
        ++i;
    }
    highBytes_ = highBytes_ || (seen & kLaneHighBits) != 0;
    return i;
}

// Keeps the record begun so far, moved to the front, and reads more behind it.
void LineSource::refill(std::uint64_t limit) {
    std::memmove(buffer_.data(), buffer_.data() + recordStart_, end_ - recordStart_);
    end_ -= recordStart_;
    pos_ -= recordStart_;
    scanFrom_ -= recordStart_;
    bufferOffset_ += recordStart_;
    recordStart_ = 0;
    if (end_ == buffer_.size()) {
        // One record longer than the buffer (a ">>" line may be): make room.
        buffer_.resize(buffer_.size() * 2);
    }
    const std::uint64_t at = bufferOffset_ + end_;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - end_, limit - at));
    const std::size_t count = readAt_(buffer_.data() + end_, wanted, at);
    end_ += count;
    ended_ = ended_ || count < wanted;
}

}  // namespace corvane
