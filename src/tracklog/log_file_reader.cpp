#include "tracklog/log_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <type_traits>

#include "log_columns.h"
#include "log_line_source.h"
#include "tracklog/text_encoding.h"

namespace corvane {

namespace {

std::string describeFailure(const std::string& reason, const std::filesystem::path& file,
                            std::size_t line) {
    if (line == 0) {
        return reason;
    }
    const std::string place = "line " + std::to_string(line);
    return reason + " (" + (file.empty() ? place : file.string() + ", " + place) + ")";
}

}  // namespace

LogReadError::LogReadError(const std::string& reason, std::filesystem::path file, std::size_t line)
    : std::runtime_error(describeFailure(reason, file, line)),
      reason_(reason),
      file_(std::move(file)),
      line_(line) {}

namespace {

enum class Encoding { Utf8, Windows1252 };

std::string errorExcerpt(std::string_view line) {
    return std::string(utf8Prefix(line, 40));
}

std::size_t characterCount(std::string_view bytes, Encoding encoding) {
    return encoding == Encoding::Utf8 ? utf8Length(bytes) : bytes.size();
}

// What reading a record's first line over the lines after it came to.
enum class Joining { Joined, FirstLineAlone, NotUtf8 };

// Where a record starts in the text, and how many fixes and lines came before it in its part.
struct RecordStart {
    std::uint64_t offset;
    std::size_t fixes;
    std::size_t lines;
};

// Turns the records of a line source into fixes, counting the lines they take.
class RecordReader {
public:
    RecordReader(LineSource& source, Encoding encoding, const std::filesystem::path& file)
        : source_(source), encoding_(encoding), file_(file) {}

    std::size_t lines() const { return lines_; }
    // Where the first records (and empty or comment lines) started.
    const std::vector<RecordStart>& starts() const { return starts_; }

    // Reads every record into fixes. Returns false, having read nothing useful, when the
    // encoding is UTF-8 and a record turns out not to be: the caller then reads again as
    // Windows-1252.
    template <typename Fixes>
    bool readAll(Fixes& fixes) {
        std::string_view line;
        while (nextLine(line, fixes.size())) {
            ++lines_;
            if (line.empty() || line.starts_with(">>")) {
                continue;
            }
            bool endsInQuotes = false;
            if (!readFirstLine(line, endsInQuotes)) {
                return false;
            }
            if (endsInQuotes) {
                const Joining joining = joinLines(line);
                if (joining == Joining::NotUtf8) {
                    return false;
                }
                if (joining == Joining::FirstLineAlone) {
                    // Its columns again: the lines read on may have moved it or its text.
                    readFirstLine(source_.dropExtension(), endsInQuotes);
                }
            }
            fixes.push_back(fixFromColumns(columns_, count_));
        }
        return true;
    }

private:
    // A second half may begin inside a record of the first that holds quoted line ends: it then
    // reads a few lines of that record as records of its own before it is in step, at most one
    // per line of a record of 2046 characters, and few but for texts of nothing but line ends.
    static constexpr std::size_t kRememberedStarts = 64;

    bool nextLine(std::string_view& line, std::size_t fixesBefore) {
        if (starts_.size() < kRememberedStarts) {
            starts_.push_back({source_.nextRecordOffset(), fixesBefore, lines_});
        }
        return source_.next(line);
    }

    // The record's bytes as UTF-8 text in text: false when the encoding is UTF-8 and they are not.
    bool decode(std::string_view bytes, std::string_view& text) {
        text = bytes;
        if (!source_.recordHasHighBytes()) {
            return true;
        }
        if (encoding_ == Encoding::Utf8) {
            return isValidUtf8(bytes);
        }
        transcoded_.clear();
        appendWindows1252AsUtf8(bytes, transcoded_);
        text = transcoded_;
        return true;
    }

    // Splits a record's first line into the columns; throws when it breaks a limit.
    bool readFirstLine(std::string_view line, bool& endsInQuotes) {
        std::string_view text;
        if (!decode(line, text)) {
            return false;
        }
        const std::size_t characters =
            line.size() <= kMaxLogLineCharacters ? line.size() : characterCount(line, encoding_);
        if (characters > kMaxLogLineCharacters) {
            throw LogReadError("CSV string is too long: " + errorExcerpt(text) + "...", file_,
                               lines_);
        }
        try {
            count_ = splitColumns(text, columns_, endsInQuotes);
        } catch (const TooManyColumns&) {
            throw LogReadError("CSV string has more than " + std::to_string(kMaxLogColumns) +
                                   " columns: " + errorExcerpt(text) + "...",
                               file_, lines_);
        }
        return true;
    }

    // A first line that ends inside quotes, read on over the line ends until the quotes close.
    // The lines read so become one record only when that record is quoted strictly and keeps the
    // limits, as every record the NAV export writes is; otherwise the first line stands alone, as
    // it always did, and the lines after it are records of their own.
    Joining joinLines(std::string_view firstLine) {
        std::string_view record = firstLine;
        std::size_t characters = characterCount(firstLine, encoding_);
        std::size_t extraLines = 0;
        for (bool inQuotes = true; inQuotes;) {
            const std::size_t before = record.size();
            if (!source_.extend(record)) {
                return Joining::FirstLineAlone;
            }
            ++extraLines;
            const std::string_view added = record.substr(before);
            characters += characterCount(added, encoding_);
            if (characters > kMaxLogLineCharacters) {
                return Joining::FirstLineAlone;
            }
            inQuotes = endsInQuotes(added, true);
        }
        if (!isStrictlyQuoted(record)) {
            return Joining::FirstLineAlone;
        }
        std::string_view text;
        if (!decode(record, text)) {
            return Joining::NotUtf8;
        }
        try {
            bool stillInQuotes = false;
            count_ = splitColumns(text, columns_, stillInQuotes);
        } catch (const TooManyColumns&) {
            return Joining::FirstLineAlone;
        }
        lines_ += extraLines;
        return Joining::Joined;
    }

    LineSource& source_;
    Encoding encoding_;
    const std::filesystem::path& file_;
    std::size_t lines_ = 0;
    std::vector<RecordStart> starts_;
    std::string transcoded_;
    std::string_view columns_[kFieldCount];
    int count_ = 0;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void throwFileError(const char* what, const std::filesystem::path& file, int error) {
    throw LogReadError(std::string(what) + " \"" + file.string() + "\". " + std::strerror(error),
                       file, 0);
}

// Room for the fixes of a text of this many bytes, reserved once: log lines are longer than 24
// bytes, and room that no fix fills costs address space only, never memory, while too little
// would copy every fix on the way.
std::size_t expectedFixes(std::uint64_t bytes) {
    return static_cast<std::size_t>(bytes / 24) + 16;
}

// The fixes of the second half, kept in pieces: moved one piece at a time behind the first
// half's and freed on the way, they never add more than a piece to the memory a load needs.
class FixPieces {
public:
    void push_back(TrackPoint&& fix) {
        if (pieces_.empty() || pieces_.back().size() == kPieceFixes) {
            std::vector<TrackPoint>& piece = pieces_.emplace_back();
            piece.reserve(kPieceFixes);
        }
        pieces_.back().push_back(std::move(fix));
    }
    std::size_t size() const {
        return pieces_.empty() ? 0 : (pieces_.size() - 1) * kPieceFixes + pieces_.back().size();
    }
    // Moves all but the first skipped fixes.
    void moveBehind(std::vector<TrackPoint>& fixes, std::size_t skipped) {
        for (std::vector<TrackPoint>& piece : pieces_) {
            const std::size_t skippedHere = std::min(skipped, piece.size());
            skipped -= skippedHere;
            fixes.insert(
                fixes.end(),
                std::make_move_iterator(piece.begin() + static_cast<std::ptrdiff_t>(skippedHere)),
                std::make_move_iterator(piece.end()));
            std::vector<TrackPoint>().swap(piece);
        }
        pieces_.clear();
    }

private:
    static constexpr std::size_t kPieceFixes = 1 << 16;
    std::vector<std::vector<TrackPoint>> pieces_;
};

// What reading the records that start in a part of the text gave, in the order a reading of the
// whole text would meet it: the part's lines, where its first records and the record after its
// last start, and whether it stopped at a line that is not UTF-8, at a NUL, or at an error (kept
// to be raised once the parts before it turned out to be sound).
template <typename Fixes>
struct PartRead {
    Fixes fixes;
    std::size_t lines = 0;
    std::vector<RecordStart> starts;
    std::uint64_t end = 0;
    bool notUtf8 = false;
    bool endedByNul = false;
    std::exception_ptr error;
};

// The records that start in [begin, recordsEnd) of a text of textSize bytes.
template <typename Fixes>
PartRead<Fixes> readPart(const ReadAt& readAt, std::uint64_t begin, std::uint64_t recordsEnd,
                         std::uint64_t textSize, Encoding encoding,
                         const std::filesystem::path& file) {
    PartRead<Fixes> part;
    if constexpr (std::is_same_v<Fixes, std::vector<TrackPoint>>) {
        // Room for the fixes of the whole text, so the second half's join without moving these.
        part.fixes.reserve(expectedFixes(textSize));
    }
    LineSource source(readAt, begin, recordsEnd, textSize);
    RecordReader reader(source, encoding, file);
    try {
        part.notUtf8 = !reader.readAll(part.fixes);
    } catch (...) {
        part.error = std::current_exception();
    }
    part.lines = reader.lines();
    part.starts = reader.starts();
    part.end = source.nextRecordOffset();
    part.endedByNul = source.endedByNul();
    return part;
}

// Texts from this size on are read in two halves side by side: reading turns bytes into fixes at
// a few hundred megabytes a second, and a second core doubles that.
constexpr std::uint64_t kTwoPartBytes = 1 << 20;

// Where the second half starts: just after the first LF from the middle on. An LF always ends a
// line (alone or after a CR), so a line starts there whatever came before; whether a record does
// too, the first half tells once it has read up to there. 0 when the text is small or has no LF
// in its second half.
std::uint64_t secondHalfStart(const ReadAt& readAt, std::uint64_t size) {
    if (size < kTwoPartBytes) {
        return 0;
    }
    std::vector<char> window(1 << 16);
    for (std::uint64_t at = size / 2; at < size;) {
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), size - at));
        const std::size_t count = readAt(window.data(), wanted, at);
        if (count == 0) {
            return 0;
        }
        if (const void* lf = std::memchr(window.data(), '\n', count)) {
            return at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - window.data()) +
                   1;
        }
        at += count;
    }
    return 0;
}

std::optional<RecordStart> startAt(const std::vector<RecordStart>& starts, std::uint64_t offset) {
    const auto found =
        std::find_if(starts.begin(), starts.end(),
                     [offset](const RecordStart& start) { return start.offset == offset; });
    return found == starts.end() ? std::nullopt : std::optional<RecordStart>(*found);
}

// The second half's error, told at its line in the whole text.
[[noreturn]] void raiseAfter(const std::exception_ptr& error, std::size_t linesBefore) {
    try {
        std::rethrow_exception(error);
    } catch (const LogReadError& failure) {
        throw LogReadError(failure.reason(), failure.file(),
                           failure.line() == 0 ? 0 : failure.line() + linesBefore);
    }
}

// The fixes of the text from begin to size, as one reading from start to end would give them:
// UTF-8 unless a line is not, then Windows-1252 throughout; the first error in text order is the
// one raised.
std::vector<TrackPoint> readText(const ReadAt& readAt, std::uint64_t begin, std::uint64_t size,
                                 const std::filesystem::path& file) {
    const std::uint64_t middle = secondHalfStart(readAt, size);
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Windows1252}) {
        using Fixes = std::vector<TrackPoint>;
        if (middle == 0) {
            PartRead<Fixes> whole = readPart<Fixes>(readAt, begin, size, size, encoding, file);
            if (whole.error) {
                std::rethrow_exception(whole.error);
            }
            if (!whole.notUtf8) {
                return std::move(whole.fixes);
            }
            continue;
        }
        std::future<PartRead<FixPieces>> later =
            std::async(std::launch::async, readPart<FixPieces>, std::cref(readAt), middle, size,
                       size, encoding, std::cref(file));
        PartRead<Fixes> first = readPart<Fixes>(readAt, begin, middle, size, encoding, file);
        PartRead<FixPieces> second = later.get();
        if (first.error) {
            std::rethrow_exception(first.error);
        }
        if (first.notUtf8) {
            continue;
        }
        if (first.endedByNul) {
            return std::move(first.fixes);
        }
        // Where the halves are in step: at the record after the first half's last one, which
        // runs on past the middle when a quoted text holds the line end there. The second half
        // read that record's later lines as records of its own; when it never started one where
        // the first half's ends, it is read again from there.
        std::optional<RecordStart> inStep = startAt(second.starts, first.end);
        if (!inStep) {
            second = readPart<FixPieces>(readAt, first.end, size, size, encoding, file);
            inStep = RecordStart{first.end, 0, 0};
        }
        if (second.error) {
            raiseAfter(second.error, first.lines - inStep->lines);
        }
        if (second.notUtf8) {
            continue;
        }
        second.fixes.moveBehind(first.fixes, inStep->fixes);
        return std::move(first.fixes);
    }
    return {};  // Windows-1252 accepts every byte, so the loop always returns.
}

ReadAt memoryReader(std::string_view bytes) {
    return [bytes](char* into, std::size_t capacity, std::uint64_t offset) {
        const std::size_t count =
            std::min<std::size_t>(capacity, bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(into, bytes.data() + offset, count);
        return count;
    };
}

// The line of a text's end: 1 for a text without line ends.
std::size_t lineAtEnd(std::string_view text) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            ++line;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        }
    }
    return line;
}

// A UTF-16 text, read as the UTF-8 it stands for. Where it breaks off, an error in the text before
// comes first, as it would in any other text.
std::vector<TrackPoint> readUtf16Text(const ReadAt& readAt, std::uint64_t begin, std::uint64_t size,
                                      std::endian order, const std::filesystem::path& file) {
    std::string text;
    bool wellFormed = false;
    {
        std::string bytes(static_cast<std::size_t>(size - begin), '\0');
        bytes.resize(readAt(bytes.data(), bytes.size(), begin));
        text.reserve(bytes.size() / 2 * 3);
        wellFormed = appendUtf16AsUtf8(bytes, order, text);
    }
    std::vector<TrackPoint> fixes = readText(memoryReader(text), 0, text.size(), file);
    if (!wellFormed) {
        throw LogReadError(
            "The text is not well-formed UTF-16 (a lone surrogate or a cut-off "
            "last character)",
            file, lineAtEnd(text));
    }
    return fixes;
}

// A text in whichever encoding its first bytes name.
std::vector<TrackPoint> readAnyText(const ReadAt& readAt, std::uint64_t size,
                                    const std::filesystem::path& file) {
    char head[4];
    const std::size_t headSize =
        readAt(head, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, size)), 0);
    const DetectedTextForm form = detectTextForm(std::string_view(head, headSize));
    switch (form.form) {
        case TextForm::Utf16:
            return readUtf16Text(readAt, form.markBytes, size, form.order, file);
        case TextForm::Utf32:
            throw LogReadError("The text is UTF-32, which a log never is: save it as UTF-8", file,
                               1);
        case TextForm::Utf8:
            break;
    }
    return readText(readAt, form.markBytes, size, file);
}

}  // namespace

TrackPoint parseLogLine(std::string_view line) {
    std::string_view columns[kFieldCount];
    bool endsInQuotes = false;
    const int count = splitColumns(line, columns, endsInQuotes);
    return fixFromColumns(columns, count);
}

std::vector<TrackPoint> readLogFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throwFileError("Cannot open file", file, errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        throwFileError("Cannot read file", file, errno);
    }
    // pread keeps no position, so both halves read through the one descriptor.
    const ReadAt readAt = [&fd, &file](char* into, std::size_t capacity, std::uint64_t offset) {
        std::size_t total = 0;
        while (total < capacity) {
            const ssize_t count = ::pread(fd.get(), into + total, capacity - total,
                                          static_cast<off_t>(offset + total));
            if (count == 0) {
                break;
            }
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwFileError("Cannot read file", file, errno);
            }
            total += static_cast<std::size_t>(count);
        }
        return total;
    };
    return readAnyText(readAt, static_cast<std::uint64_t>(status.st_size), file);
}

std::vector<TrackPoint> parseLogText(std::string_view bytes) {
    return readAnyText(memoryReader(bytes), bytes.size(), {});
}

}  // namespace corvane
