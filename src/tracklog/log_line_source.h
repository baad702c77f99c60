#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace corvane {

// Reads up to capacity bytes of a text from offset on; fewer only at its end.
using ReadAt = std::function<std::size_t(char* into, std::size_t capacity, std::uint64_t offset)>;

// Cuts a byte stream into lines: CR LF, a lone LF and a lone CR each end a line, and a NUL byte
// ends the text. Reads in blocks, so a file of any size needs only a small buffer.
//
// A record is a line, or a line together with the lines after it when a quoted text runs over
// their line ends: extend adds them one at a time, and dropExtension takes them back when they
// turn out not to belong to it. The source gives the records that start in [begin, recordsEnd) of
// a text of textEnd bytes; the last of them may read on past recordsEnd.
class LineSource {
public:
    LineSource(const ReadAt& readAt, std::uint64_t begin, std::uint64_t recordsEnd,
               std::uint64_t textEnd);

    // The first line of the next record.
    bool next(std::string_view& line);
    // Adds the line end and the line after it to the record; false, the record as it was, when
    // the text has no further line. Either way record is set anew: the buffer may have moved.
    bool extend(std::string_view& record);
    // Makes the record its first line again, which it returns: reading goes on after that line.
    std::string_view dropExtension();

    // Whether the record holds a byte above 0x7F (text beyond ASCII).
    bool recordHasHighBytes() const { return highBytes_; }
    // Whether a NUL byte ended the text before its end.
    bool endedByNul() const { return endedByNul_; }
    // Where in the text the record after the last one given starts.
    std::uint64_t nextRecordOffset() const { return bufferOffset_ + pos_; }

private:
    // Finds the line that starts at pos_, reading no further than limit: sets lineEnd to its end
    // and pos_ past its line end. False when no line starts there.
    bool scanLine(std::size_t& lineEnd, std::uint64_t limit);
    std::size_t findLineEnd(std::size_t from);
    bool exhausted(std::uint64_t limit) const { return ended_ || bufferOffset_ + end_ >= limit; }
    void refill(std::uint64_t limit);

    // What dropExtension restores: the state right after the record's first line.
    struct AfterFirstLine {
        std::size_t lineLength = 0;
        std::size_t length = 0;  // with its line end
        bool done = false;
        bool endedByNul = false;
        bool highBytes = false;
    };

    const ReadAt& readAt_;
    std::uint64_t recordsEnd_;
    std::uint64_t textEnd_;
    std::vector<char> buffer_;
    std::uint64_t bufferOffset_;  // of buffer_[0] in the text
    std::size_t recordStart_ = 0;
    std::size_t pos_ = 0;
    std::size_t scanFrom_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool done_ = false;
    bool endedByNul_ = false;
    bool highBytes_ = false;
    AfterFirstLine afterFirstLine_;
};

}  // namespace corvane
