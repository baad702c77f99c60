#include "tracklog/log_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <type_traits>

#include "tracklog/text_encoding.h"
#include "tracklog/value_text.h"

namespace corvane {

namespace {

using ReadBlock = std::function<std::size_t(char* into, std::size_t capacity)>;

// Cuts a byte stream into lines: CR LF, a lone LF and a lone CR each end a line, and a NUL byte
// ends the text. Reads in blocks, so a file of any size needs only a small buffer.
class LineSource {
public:
    explicit LineSource(ReadBlock read) : read_(std::move(read)), buffer_(kBlockSize) {}

    // Whether the last line returned holds a byte above 0x7F (text beyond ASCII).
    bool lineHasHighBytes() const { return lineHasHighBytes_; }
    // Whether a NUL byte ended the text before its end.
    bool endedByNul() const { return endedByNul_; }

    bool next(std::string_view& line) {
        lineHasHighBytes_ = false;
        while (!done_) {
            const std::size_t i = findLineEnd(scanFrom_);
            if (i < end_) {
                const char terminator = buffer_[i];
                if (terminator != '\r' || i + 1 < end_ || eof_) {
                    line = std::string_view(buffer_.data() + pos_, i - pos_);
                    if (terminator == '\0') {
                        done_ = true;
                        endedByNul_ = true;
                    } else {
                        const bool crlf =
                            terminator == '\r' && i + 1 < end_ && buffer_[i + 1] == '\n';
                        pos_ = scanFrom_ = i + (crlf ? 2 : 1);
                    }
                    return true;
                }
            } else if (eof_) {
                done_ = true;
                if (pos_ < end_) {
                    line = std::string_view(buffer_.data() + pos_, end_ - pos_);
                    return true;
                }
                return false;
            }
            scanFrom_ = i;
            refill();
        }
        return false;
    }

private:
    static constexpr std::size_t kBlockSize = 1 << 20;

    static bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\0'; }

    // The first NUL, CR or LF at or after from, or end_. Skips eight bytes at a time while none of
    // them is below 14, which all three are.
    std::size_t findLineEnd(std::size_t from) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
        std::size_t i = from;
        std::uint64_t seen = 0;
        while (i + 8 <= end_) {
            std::uint64_t word;
            std::memcpy(&word, buffer_.data() + i, sizeof word);
            if (((word - kOnes * 14) & ~word & kHighBits) != 0) {
                break;
            }
            seen |= word;
            i += 8;
        }
        while (i < end_ && !isLineEnd(buffer_[i])) {
            seen |= static_cast<unsigned char>(buffer_[i]);
            ++i;
        }
        lineHasHighBytes_ = lineHasHighBytes_ || (seen & kHighBits) != 0;
        return i;
    }

    void refill() {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        scanFrom_ -= pos_;
        pos_ = 0;
        if (end_ == buffer_.size()) {
            // One line longer than the buffer (a ">>" line may be): make room.
            buffer_.resize(buffer_.size() * 2);
        }
        const std::size_t count = read_(buffer_.data() + end_, buffer_.size() - end_);
        end_ += count;
        eof_ = count == 0;
    }

    ReadBlock read_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t scanFrom_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool done_ = false;
    bool endedByNul_ = false;
    bool lineHasHighBytes_ = false;
};

enum class Encoding { Utf8, Windows1252 };

std::string_view trimBlanks(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string errorExcerpt(std::string_view line) {
    return std::string(utf8Prefix(line, 40));
}

struct TooManyColumns {};

// The bytes of word equal to the byte in every lane of pattern: the high bit of each such lane.
// Exact for every lane (no borrow runs from one lane into the next).
std::uint64_t matchingBytes(std::uint64_t word, std::uint64_t pattern) {
    constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ pattern;
    return ~(((x & kLowSeven) + kLowSeven) | x | kLowSeven);
}

// Splits a line without quotes, where every comma separates, eight bytes at a time. Returns
// false, having done nothing that counts, as soon as it meets a quote: the caller then walks the
// line with the quoting rules.
bool splitUnquoted(std::string_view line, std::string_view (&columns)[kFieldCount], int& count) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::size_t commas = 0;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* columnStart = begin;
    const auto endColumn = [&](const char* at) {
        if (count < kFieldCount) {
            columns[count++] =
                std::string_view(columnStart, static_cast<std::size_t>(at - columnStart));
        }
        if (++commas >= kMaxLogColumns) {
            throw TooManyColumns{};
        }
        columnStart = at + 1;
    };
    const char* at = begin;
    for (; at + 8 <= end; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        if (matchingBytes(word, kOnes * '"') != 0) {
            count = 0;
            return false;
        }
        // Little-endian lanes: the lowest set bit is the first comma in the line.
        static_assert(std::endian::native == std::endian::little);
        for (std::uint64_t found = matchingBytes(word, kOnes * ','); found != 0;
             found &= found - 1) {
            endColumn(at + std::countr_zero(found) / 8);
        }
    }
    for (; at != end; ++at) {
        if (*at == '"') {
            count = 0;
            return false;
        }
        if (*at == ',') {
            endColumn(at);
        }
    }
    if (count < kFieldCount) {
        columns[count++] =
            std::string_view(columnStart, static_cast<std::size_t>(end - columnStart));
    }
    return true;
}

// Splits a line at the commas outside quoted stretches; keeps the first kFieldCount columns.
// Returns the number of columns kept.
int splitColumns(std::string_view line, std::string_view (&columns)[kFieldCount]) {
    int count = 0;
    std::size_t commas = 0;
    std::size_t start = 0;
    bool quoted = false;
    if (splitUnquoted(line, columns, count)) {
        return count;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            if (count < kFieldCount) {
                columns[count++] = line.substr(start, i - start);
            }
            if (++commas >= kMaxLogColumns) {
                throw TooManyColumns{};
            }
            start = i + 1;
        }
    }
    if (count < kFieldCount) {
        columns[count++] = line.substr(start);
    }
    return count;
}

bool isQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Drops the enclosing quotes and turns each doubled quote inside into one.
std::string unquoteText(std::string_view quoted) {
    const std::string_view text = quoted.substr(1, quoted.size() - 2);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            ++i;
        }
    }
    return out;
}

void setTextColumn(TrackPoint& fix, Field field, std::string_view column) {
    if (column.empty()) {
        return;
    }
    if (isQuoted(column)) {
        fix.setText(field, unquoteText(column));
    } else {
        fix.setText(field, column);
    }
}

template <typename T>
void setNumber(TrackPoint& fix, Field field, T& target, const std::optional<T>& value) {
    if (value) {
        target = *value;
    } else {
        fix.setNull(field, true);
    }
}

TrackPoint fixFromColumns(const std::string_view (&columns)[kFieldCount], int count) {
    const auto column = [&](Field field) {
        const int k = static_cast<int>(field);
        return k < count ? trimBlanks(columns[k]) : std::string_view();
    };
    TrackPoint fix;
    if (const std::string_view text = column(Field::GpsDateTime); !text.empty()) {
        fix.gpsDateTime = parseLogDateTime(text).value_or(DateTime());
    }
    setNumber(fix, Field::Longitude, fix.longitude, parseLogFloat(column(Field::Longitude)));
    setTextColumn(fix, Field::EW, column(Field::EW));
    setNumber(fix, Field::Latitude, fix.latitude, parseLogFloat(column(Field::Latitude)));
    setTextColumn(fix, Field::NS, column(Field::NS));
    setNumber(fix, Field::Altitude, fix.altitude, parseLogInteger(column(Field::Altitude)));
    setNumber(fix, Field::Speed, fix.speed, parseLogFloat(column(Field::Speed)));
    setNumber(fix, Field::Mode, fix.mode, parseLogInteger(column(Field::Mode)));
    setNumber(fix, Field::JourneyIndex, fix.journeyIndex,
              parseLogInteger(column(Field::JourneyIndex)));
    setTextColumn(fix, Field::Path, column(Field::Path));
    setTextColumn(fix, Field::FileName, column(Field::FileName));
    setTextColumn(fix, Field::Reserved, column(Field::Reserved));
    return fix;
}

// Reads every line of source into fixes, counting them in lineNumber. Returns false, having read
// nothing useful, when the encoding is UTF-8 and a line turns out not to be: the caller then reads
// again as Windows-1252.
template <typename Fixes>
bool readLines(LineSource& source, Encoding encoding, const std::filesystem::path& file,
               Fixes& fixes, std::size_t& lineNumber) {
    std::string_view line;
    std::string transcoded;
    while (source.next(line)) {
        ++lineNumber;
        if (line.empty() || line.starts_with(">>")) {
            continue;
        }
        std::string_view text = line;
        if (source.lineHasHighBytes()) {
            if (encoding == Encoding::Utf8) {
                if (!isValidUtf8(line)) {
                    return false;
                }
            } else {
                transcoded.clear();
                appendWindows1252AsUtf8(line, transcoded);
                text = transcoded;
            }
        }
        const std::size_t characters =
            line.size() <= kMaxLogLineCharacters
                ? line.size()
                : (encoding == Encoding::Utf8 ? utf8Length(line) : line.size());
        if (characters > kMaxLogLineCharacters) {
            throw LogReadError("CSV string is too long: " + errorExcerpt(text) + "...", file,
                               lineNumber);
        }
        std::string_view columns[kFieldCount];
        int count = 0;
        try {
            count = splitColumns(text, columns);
        } catch (const TooManyColumns&) {
            throw LogReadError("CSV string has more than " + std::to_string(kMaxLogColumns) +
                                   " columns: " + errorExcerpt(text) + "...",
                               file, lineNumber);
        }
        fixes.push_back(fixFromColumns(columns, count));
    }
    return true;
}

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

// Reads up to capacity bytes of the text from offset on; fewer only at its end.
using ReadAt = std::function<std::size_t(char* into, std::size_t capacity, std::uint64_t offset)>;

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
            pieces_.emplace_back().reserve(kPieceFixes);
        }
        pieces_.back().push_back(std::move(fix));
    }
    void moveBehind(std::vector<TrackPoint>& fixes) {
        for (std::vector<TrackPoint>& piece : pieces_) {
            fixes.insert(fixes.end(), std::make_move_iterator(piece.begin()),
                         std::make_move_iterator(piece.end()));
            std::vector<TrackPoint>().swap(piece);
        }
        pieces_.clear();
    }

private:
    static constexpr std::size_t kPieceFixes = 1 << 16;
    std::vector<std::vector<TrackPoint>> pieces_;
};

// What reading a part of the text [begin, end) gave, in the order a reading of the whole text
// would meet it: the part's lines, and whether it stopped at a line that is not UTF-8, at a NUL,
// or at an error (kept to be raised once the parts before it turned out to be sound).
template <typename Fixes>
struct PartRead {
    Fixes fixes;
    std::size_t lines = 0;
    bool notUtf8 = false;
    bool endedByNul = false;
    std::exception_ptr error;
};

template <typename Fixes>
PartRead<Fixes> readPart(const ReadAt& readAt, std::uint64_t begin, std::uint64_t end,
                         std::uint64_t textSize, Encoding encoding,
                         const std::filesystem::path& file) {
    PartRead<Fixes> part;
    if constexpr (std::is_same_v<Fixes, std::vector<TrackPoint>>) {
        // Room for the fixes of the whole text, so the second half's join without moving these.
        part.fixes.reserve(expectedFixes(textSize));
    }
    std::uint64_t offset = begin;
    LineSource source([&readAt, &offset, end](char* into, std::size_t capacity) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity, end - offset));
        const std::size_t read = count == 0 ? 0 : readAt(into, count, offset);
        offset += read;
        return read;
    });
    try {
        part.notUtf8 = !readLines(source, encoding, file, part.fixes, part.lines);
    } catch (...) {
        part.error = std::current_exception();
    }
    part.endedByNul = source.endedByNul();
    return part;
}

// Texts from this size on are read in two halves side by side: reading turns bytes into fixes at
// a few hundred megabytes a second, and a second core doubles that.
constexpr std::uint64_t kTwoPartBytes = 1 << 20;

// Where the second half starts: just after the first LF from the middle on. An LF always ends a
// line (alone or after a CR), so a line starts there whatever came before. 0 when the text is
// small or has no LF in its second half.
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

// The second half's error, told at its line in the whole text.
[[noreturn]] void raiseAfter(const std::exception_ptr& error, std::size_t linesBefore) {
    try {
        std::rethrow_exception(error);
    } catch (const LogReadError& failure) {
        throw LogReadError(failure.what(), failure.file(),
                           failure.line() == 0 ? 0 : failure.line() + linesBefore);
    }
}

// The fixes of a text of size bytes, as one reading from start to end would give them: UTF-8 unless
// a line is not, then Windows-1252 throughout; the first error in text order is the one raised.
std::vector<TrackPoint> readText(const ReadAt& readAt, std::uint64_t size,
                                 const std::filesystem::path& file) {
    const std::uint64_t middle = secondHalfStart(readAt, size);
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Windows1252}) {
        using Fixes = std::vector<TrackPoint>;
        if (middle == 0) {
            PartRead<Fixes> whole = readPart<Fixes>(readAt, 0, size, size, encoding, file);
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
        PartRead<Fixes> first = readPart<Fixes>(readAt, 0, middle, size, encoding, file);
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
        if (second.error) {
            raiseAfter(second.error, first.lines);
        }
        if (second.notUtf8) {
            continue;
        }
        second.fixes.moveBehind(first.fixes);
        return std::move(first.fixes);
    }
    return {};  // Windows-1252 accepts every byte, so the loop always returns.
}

}  // namespace

TrackPoint parseLogLine(std::string_view line) {
    std::string_view columns[kFieldCount];
    const int count = splitColumns(line, columns);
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
    return readText(readAt, static_cast<std::uint64_t>(status.st_size), file);
}

std::vector<TrackPoint> parseLogText(std::string_view bytes) {
    const ReadAt readAt = [bytes](char* into, std::size_t capacity, std::uint64_t offset) {
        const std::size_t count =
            std::min<std::size_t>(capacity, bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(into, bytes.data() + offset, count);
        return count;
    };
    return readText(readAt, bytes.size(), {});
}

}  // namespace corvane
