// NMEA 0183: $--RMC gives date, time, position and speed, $--GGA time, position and altitude.
// The sentences of one time make one fix, whichever comes first. A sentence whose checksum does
// not match, or whose fields do not read, is counted and skipped; one without a fix (RMC status V,
// GGA quality 0, empty position) is skipped without a word, as receivers send them while they
// search the sky.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "format_readers.h"
#include "import_problems.h"
#include "line_reader.h"
#include "value_parsing.h"

namespace corvane::import {

namespace {

constexpr double kKmhPerKnot = 1.852;
constexpr std::size_t kMaxFields = 24;

struct Sentence {
    std::string_view type;                              // "RMC", "GGA"...
    std::array<std::string_view, kMaxFields> fields{};  // fields[0] is the address ("GPRMC")
    std::size_t count = 0;
    std::string_view field(std::size_t index) const {
        return index < count ? trimmed(fields[index]) : std::string_view();
    }
};

enum class LineKind { Blank, Sentence, BadChecksum, Unreadable };

// "$GPRMC,...*hh": checks the checksum where there is one and splits the fields.
LineKind parseSentence(std::string_view line, Sentence& sentence) {
    line = trimmed(line);
    if (line.empty()) {
        return LineKind::Blank;
    }
    if (line.front() != '$') {
        return LineKind::Unreadable;
    }
    std::string_view body = line.substr(1);
    if (const std::size_t star = body.find('*'); star != std::string_view::npos) {
        const std::string_view checksum = body.substr(star + 1);
        body = body.substr(0, star);
        unsigned expected = 0;
        const auto [end, error] =
            std::from_chars(checksum.data(), checksum.data() + checksum.size(), expected, 16);
        if (checksum.size() != 2 || error != std::errc() || end != checksum.data() + 2) {
            return LineKind::Unreadable;
        }
        unsigned sum = 0;
        for (const char c : body) {
            sum ^= static_cast<unsigned char>(c);
        }
        if (sum != expected) {
            return LineKind::BadChecksum;
        }
    }
    sentence.count = 0;
    for (;;) {
        const std::size_t comma = body.find(',');
        if (sentence.count == kMaxFields) {
            break;
        }
        sentence.fields[sentence.count++] = body.substr(0, comma);
        if (comma == std::string_view::npos) {
            break;
        }
        body.remove_prefix(comma + 1);
    }
    const std::string_view address = sentence.fields[0];
    sentence.type = address.size() == 5 ? address.substr(2) : std::string_view();
    return LineKind::Sentence;
}

// "hhmmss" with an optional fraction (dropped): the second of the day.
std::optional<int> secondOfDay(std::string_view text) {
    const int hours = twoDigits(text, 0);
    const int minutes = twoDigits(text, 2);
    const int seconds = twoDigits(text, 4);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60) {
        return std::nullopt;
    }
    if (text.size() > 6) {
        if (text[6] != '.' ||
            text.substr(7).find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
    }
    // A leap second is the last second of its day to a fix, which counts whole seconds only.
    return hours * 3600 + minutes * 60 + std::min(seconds, 59);
}

// "ddmmyy"; two-digit years from 80 are in the 1900s (receivers came after 1980).
std::optional<DateTime> dateOf(std::string_view text) {
    if (text.size() != 6) {
        return std::nullopt;
    }
    CivilTime civil;
    civil.day = twoDigits(text, 0);
    civil.month = twoDigits(text, 2);
    const int year = twoDigits(text, 4);
    civil.year = year >= 80 ? 1900 + year : 2000 + year;
    if (year < 0 || !isValidCivil(civil)) {
        return std::nullopt;
    }
    return DateTime::fromCivil(civil);
}

// "ddmm.mmmm" and its hemisphere letter as signed degrees.
std::optional<double> coordinateOf(std::string_view text, std::string_view hemisphere,
                                   char negative, char positive, double limit) {
    const auto value = parseDecimal(text);
    if (!value || *value < 0 || hemisphere.size() != 1 ||
        (hemisphere[0] != negative && hemisphere[0] != positive)) {
        return std::nullopt;
    }
    const double degrees = std::trunc(*value / 100);
    const double minutes = *value - degrees * 100;
    const double result = degrees + minutes / 60;
    if (minutes >= 60 || result > limit) {
        return std::nullopt;
    }
    return hemisphere[0] == negative ? -result : result;
}

// What the sentences of one time say.
struct PendingFix {
    int second = 0;
    std::optional<DateTime> date;
    FoundPoint point;
};

class NmeaFixes {
public:
    NmeaFixes(PointCollector& points, const std::filesystem::path& file)
        : points_(points), file_(file) {}

    // False when the sentence's fields do not read.
    bool take(const Sentence& sentence);
    void finish();

private:
    bool takeRmc(const Sentence& sentence);
    bool takeGga(const Sentence& sentence);
    PendingFix& pendingAt(int second);
    void emit(const PendingFix& fix);
    void add(DateTime date, const PendingFix& fix);

    PointCollector& points_;
    const std::filesystem::path& file_;
    std::optional<PendingFix> pending_;
    // The day of the last fix added and its second, to date fixes whose time has no date.
    std::optional<DateTime> lastDate_;
    int lastSecond_ = 0;
    // Fixes before the first date: dated backwards from it once it comes.
    std::vector<PendingFix> undated_;
};

PendingFix& NmeaFixes::pendingAt(int second) {
    if (pending_ && pending_->second != second) {
        emit(*pending_);
        pending_.reset();
    }
    if (!pending_) {
        pending_.emplace();
        pending_->second = second;
    }
    return *pending_;
}

bool NmeaFixes::takeRmc(const Sentence& sentence) {
    if (sentence.field(2) != "A" || sentence.field(3).empty()) {
        return true;  // no fix
    }
    const auto second = secondOfDay(sentence.field(1));
    const auto latitude = coordinateOf(sentence.field(3), sentence.field(4), 'S', 'N', 90);
    const auto longitude = coordinateOf(sentence.field(5), sentence.field(6), 'W', 'E', 180);
    const auto date = dateOf(sentence.field(9));
    std::optional<double> knots;
    if (!sentence.field(7).empty()) {
        knots = parseDecimal(sentence.field(7));
        if (!knots) {
            return false;
        }
    }
    if (!second || !latitude || !longitude || !date) {
        return false;
    }
    PendingFix& fix = pendingAt(*second);
    fix.date = date;
    fix.point.latitude = *latitude;
    fix.point.longitude = *longitude;
    if (knots) {
        fix.point.speedKmh = *knots * kKmhPerKnot;
    }
    return true;
}

bool NmeaFixes::takeGga(const Sentence& sentence) {
    if (sentence.field(6) == "0" || sentence.field(2).empty()) {
        return true;  // no fix
    }
    const auto second = secondOfDay(sentence.field(1));
    const auto latitude = coordinateOf(sentence.field(2), sentence.field(3), 'S', 'N', 90);
    const auto longitude = coordinateOf(sentence.field(4), sentence.field(5), 'W', 'E', 180);
    std::optional<double> altitude;
    if (!sentence.field(9).empty()) {
        altitude = parseDecimal(sentence.field(9));
        if (!altitude) {
            return false;
        }
    }
    if (!second || !latitude || !longitude) {
        return false;
    }
    PendingFix& fix = pendingAt(*second);
    if (!fix.date) {
        // The RMC of the same time, when it comes, gives the position too.
        fix.point.latitude = *latitude;
        fix.point.longitude = *longitude;
    }
    if (altitude) {
        fix.point.altitudeMetres = *altitude;
    }
    return true;
}

bool NmeaFixes::take(const Sentence& sentence) {
    if (sentence.type == "RMC") {
        return takeRmc(sentence);
    }
    if (sentence.type == "GGA") {
        return takeGga(sentence);
    }
    return true;  // other sentences say nothing a fix holds
}

void NmeaFixes::add(DateTime date, const PendingFix& fix) {
    FoundPoint point = fix.point;
    point.time = date.plusSeconds(fix.second);
    points_.addTrackPoint(point);
    lastDate_ = date;
    lastSecond_ = fix.second;
}

void NmeaFixes::emit(const PendingFix& fix) {
    if (fix.date) {
        if (!lastDate_ && !undated_.empty()) {
            // Date the fixes before this one backwards, a day earlier at each midnight passed.
            DateTime date = *fix.date;
            int later = fix.second;
            std::vector<DateTime> dates(undated_.size());
            for (std::size_t i = undated_.size(); i-- > 0;) {
                if (undated_[i].second > later) {
                    date = date.plusSeconds(-DateTime::kSecondsPerDay);
                }
                dates[i] = date;
                later = undated_[i].second;
            }
            for (std::size_t i = 0; i < undated_.size(); ++i) {
                add(dates[i], undated_[i]);
            }
            undated_.clear();
        }
        add(*fix.date, fix);
    } else if (lastDate_) {
        const DateTime date = fix.second < lastSecond_
                                  ? lastDate_->plusSeconds(DateTime::kSecondsPerDay)
                                  : *lastDate_;
        add(date, fix);
    } else {
        undated_.push_back(fix);
    }
}

void NmeaFixes::finish() {
    if (pending_) {
        emit(*pending_);
        pending_.reset();
    }
    if (!undated_.empty()) {
        throw TrackImportError(
            file_, 0,
            std::to_string(undated_.size()) + " fixes have no date: no RMC sentence gives one");
    }
}

}  // namespace

void readNmea(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
              ImportedLog& log) {
    LineReader lines(source, file);
    NmeaFixes fixes(points, file);
    Sentence sentence;
    std::string_view line;
    while (lines.next(line)) {
        switch (parseSentence(line, sentence)) {
            case LineKind::Blank:
                break;
            case LineKind::BadChecksum:
                countProblem(log, ImportProblemKind::BadChecksum, lines.lineNumber());
                break;
            case LineKind::Unreadable:
                countProblem(log, ImportProblemKind::UnreadableSentence, lines.lineNumber());
                break;
            case LineKind::Sentence:
                if (!fixes.take(sentence)) {
                    countProblem(log, ImportProblemKind::UnreadableSentence, lines.lineNumber());
                }
                break;
        }
    }
    fixes.finish();
}

}  // namespace corvane::import
