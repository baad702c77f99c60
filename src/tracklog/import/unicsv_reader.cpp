// gpsbabel's universal CSV: a header line names the columns, whose order and separator (tab,
// semicolon, bar or comma, in that preference) it sets; each later line is a track point. Column
// names are matched as gpsbabel matches them: ignoring case, the first entry of its list that the
// name contains (or equals, or starts with). Dates and times are read as UTC (gpsbabel reads
// Date and Time columns in the local zone of the machine, which a track must not depend on).
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "format_readers.h"
#include "import_error.h"
#include "import_problems.h"
#include "line_reader.h"
#include "value_parsing.h"

namespace corvane::import {

namespace {

enum class Column {
    Ignored,
    Latitude,
    Longitude,
    Altitude,
    Speed,
    Date,
    Time,
    DateTime,
    UtcDate,
    UtcTime,
    NorthSouth,
    EastWest,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
};

enum class Match { Contains, Equals, StartsWith };

struct ColumnName {
    std::string_view name;
    Column column;
    Match match;
};

// In gpsbabel's order: the first entry that fits a header name decides its column, so the
// columns read here keep their place among those that are not (a "Notes" column is no "Note..."
// anything else).
constexpr ColumnName kColumnNames[] = {
    {"index", Column::Ignored, Match::Contains},     {"no", Column::Ignored, Match::Equals},
    {"mini", Column::Ignored, Match::Contains},      {"name", Column::Ignored, Match::Contains},
    {"title", Column::Ignored, Match::Contains},     {"desc", Column::Ignored, Match::Contains},
    {"notes", Column::Ignored, Match::Contains},     {"omment", Column::Ignored, Match::Contains},
    {"text", Column::Ignored, Match::Contains},      {"url", Column::Ignored, Match::Contains},
    {"icon", Column::Ignored, Match::Contains},      {"symb", Column::Ignored, Match::Contains},
    {"lat", Column::Latitude, Match::Contains},      {"lon", Column::Longitude, Match::Contains},
    {"lng", Column::Longitude, Match::Contains},     {"x", Column::Longitude, Match::Equals},
    {"y", Column::Latitude, Match::Equals},          {"z", Column::Altitude, Match::Equals},
    {"x_pos", Column::Longitude, Match::Contains},   {"y_pos", Column::Latitude, Match::Contains},
    {"alt", Column::Altitude, Match::Contains},      {"ele", Column::Altitude, Match::Contains},
    {"height", Column::Altitude, Match::Contains},   {"utm", Column::Ignored, Match::Contains},
    {"bng", Column::Ignored, Match::Contains},       {"swiss", Column::Ignored, Match::Contains},
    {"hdop", Column::Ignored, Match::Contains},      {"pdop", Column::Ignored, Match::Contains},
    {"vdop", Column::Ignored, Match::Contains},      {"sat", Column::Ignored, Match::Contains},
    {"fix", Column::Ignored, Match::Contains},       {"utc_d", Column::UtcDate, Match::Contains},
    {"utc_t", Column::UtcTime, Match::Contains},     {"head", Column::Ignored, Match::Contains},
    {"cour", Column::Ignored, Match::Contains},      {"speed", Column::Speed, Match::Contains},
    {"velo", Column::Speed, Match::Contains},        {"geschw", Column::Speed, Match::Contains},
    {"temp", Column::Ignored, Match::Contains},      {"heart", Column::Ignored, Match::Contains},
    {"caden", Column::Ignored, Match::Contains},     {"power", Column::Ignored, Match::Contains},
    {"prox", Column::Ignored, Match::Contains},      {"depth", Column::Ignored, Match::Contains},
    {"datetime", Column::DateTime, Match::Contains}, {"date", Column::Date, Match::Contains},
    {"time", Column::Time, Match::Contains},         {"zeit", Column::Time, Match::Contains},
    {"hour", Column::Hour, Match::StartsWith},       {"min", Column::Minute, Match::StartsWith},
    {"sec", Column::Second, Match::StartsWith},      {"year", Column::Year, Match::StartsWith},
    {"month", Column::Month, Match::StartsWith},     {"day", Column::Day, Match::StartsWith},
    {"n/s", Column::NorthSouth, Match::Contains},    {"e/w", Column::EastWest, Match::Contains},
};

// Each byte goes through std::tolower by way of unsigned char, so bytes above 127 are valid
// arguments and not negative values.
std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// Contains is handled after the switch, so every enumerator returns. For example, "notes" fits
// {"notes", Contains}, while "x" fits {"x", Equals} only when the whole name is "x".
bool fits(std::string_view name, const ColumnName& entry) {
    switch (entry.match) {
        case Match::Equals:
            return name == entry.name;
        case Match::StartsWith:
            return name.starts_with(entry.name);
        case Match::Contains:
            break;
    }
    return name.find(entry.name) != std::string_view::npos;
}

// A header name's column; blanks and hyphens count as underscores when the name fits no entry
// as it stands ("UTC Date" is utc_d).
Column columnOf(std::string_view header) {
    // The name is trimmed and lowered once. Blanks and hyphens are rewritten only after a full
    // pass finds no entry, so any name that fits as it stands is decided by the first pass. For
    // example, "Y Pos" fits nothing as "y pos", then fits {"y_pos"} as "y_pos" and becomes
    // Latitude.
    std::string name = lowered(trimmed(header));
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const ColumnName& entry : kColumnNames) {
            if (fits(name, entry)) {
                return entry.column;
            }
        }
        for (char& c : name) {
            if (c == ' ' || c == '-') {
                c = '_';
            }
        }
    }
    return Column::Ignored;
}

// The first of tab, semicolon and bar found anywhere in the header wins, even one inside a quoted
// name, so "Lat;Lon|Alt" splits at ';'. The chosen separator then splits every data line too.
char separatorOf(std::string_view header) {
    for (const char separator : {'\t', ';', '|'}) {
        if (header.find(separator) != std::string_view::npos) {
            return separator;
        }
    }
    return ',';
}

// Splits a line at separators outside double quotes; a doubled quote inside quotes is one quote.
void splitFields(std::string_view line, char separator, std::vector<std::string>& fields) {
    // The buffer is reused for every line. It starts with one empty field, so an empty line gives
    // one field and "a,,b" gives three.
    fields.clear();
    fields.emplace_back();
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // A doubled quote counts as one quote only inside quotes; elsewhere each quote just
            // toggles quoting and is dropped. For example, "a,""b""",c splits into a,"b" and c.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back().push_back('"');
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == separator && !quoted) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
}

// "51.31177", "-105.4", "N51.31177", "51 18.706 N", "51°18'42.36\"": degrees, minutes and
// seconds in one to three numbers, the sign from a leading minus or a hemisphere letter.
std::optional<double> coordinateOf(std::string_view text) {
    // Every S or W anywhere in the text makes the result negative. Those letters, N, E,
    // apostrophes and double quotes all become blanks, so the numbers between them split apart:
    // "N51.31177" leaves "51.31177".
    std::string spaced(text);
    bool negative = false;
    for (char& c : spaced) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == 'S' || upper == 'W') {
            negative = true;
            c = ' ';
        } else if (upper == 'N' || upper == 'E' || c == '\'' || c == '"') {
            c = ' ';
        }
    }
    // The degree sign in UTF-8 (C2 B0) or Latin-1 (B0).
    for (std::size_t at = 0; (at = spaced.find('\xB0', at)) != std::string::npos; ++at) {
        spaced[at] = ' ';
        if (at > 0 && spaced[at - 1] == '\xC2') {
            spaced[at - 1] = ' ';
        }
    }
    // Up to three numbers are read, split at runs of blanks; a fourth number, or any piece that is
    // not a decimal, makes the text unreadable.
    double parts[3] = {0, 0, 0};
    std::size_t count = 0;
    std::string_view rest = trimmed(spaced);
    while (!rest.empty()) {
        const std::size_t end = rest.find(' ');
        const auto value = parseDecimal(rest.substr(0, end));
        if (!value || count == 3) {
            return std::nullopt;
        }
        parts[count++] = *value;
        rest = end == std::string_view::npos ? std::string_view() : trimmed(rest.substr(end));
    }
    // Minutes and seconds must not be negative. A minus on the degrees flips the sign the letters
    // set, so "-105.4" gives -105.4.
    if (count == 0 || parts[1] < 0 || parts[2] < 0) {
        return std::nullopt;
    }
    if (parts[0] < 0) {
        negative = !negative;
        parts[0] = -parts[0];
    }
    // For "51 18.706 N" this gives 51 + 18.706/60 = 51.31177. For "51°18'42.36\"" it gives 51 +
    // 18/60 + 42.36/3600 = 51.31177.
    const double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
    return negative ? -degrees : degrees;
}

// A unit as lowered text, and the factor that turns it into metres or km/h.
struct Unit {
    std::string_view name;
    double factor;
};

// A number and an optional unit from units: the value times the unit's factor.
std::optional<double> measureOf(std::string_view text, std::initializer_list<Unit> units) {
    // The text after the number is trimmed and lowered, and it must equal a unit name exactly. The
    // entry named "" gives the factor for a bare number, and an unknown unit gives none. For
    // example, "3 ft" gives 0.9144.
    const auto number = parseLeadingDecimal(text);
    if (!number) {
        return std::nullopt;
    }
    const std::string unit = lowered(trimmed(number->rest));
    for (const Unit& candidate : units) {
        if (unit == candidate.name) {
            return number->value * candidate.factor;
        }
    }
    return std::nullopt;
}

// Three numbers of at most maxDigits digits each, with one of separators between them:
// "2008/03/15", "12:34:56". How far they reach, and the first separator.
struct ThreeNumbers {
    // values holds the three numbers. separator comes from the first gap only, so "2008/03-15"
    // passes with '/'. length is the offset where the third number ends.
    int values[3];
    char separator;
    std::size_t length;
};

// Each number stops after maxDigits digits. If the next character is then no separator, the text
// fails, so "20080/03/15" with 4 fails. Text after the third number is left for the caller, who
// sees it through length.
std::optional<ThreeNumbers> threeNumbers(std::string_view text, std::size_t maxDigits,
                                         std::string_view separators) {
    ThreeNumbers numbers{};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t digitsFrom = at;
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
               at - digitsFrom < maxDigits) {
            value = value * 10 + (text[at++] - '0');
        }
        if (at == digitsFrom) {
            return std::nullopt;
        }
        numbers.values[i] = value;
        if (i < 2) {
            if (at >= text.size() || separators.find(text[at]) == std::string_view::npos) {
                return std::nullopt;
            }
            numbers.separator = i == 0 ? text[at] : numbers.separator;
            ++at;
        }
    }
    numbers.length = at;
    return numbers;
}

// Date forms gpsbabel reads: year first (or with "-") "2008/03/15", "2008-03-15"; with dots day
// first "15.03.2008"; otherwise month first "03/15/2008". Two-digit years below 70 are 20xx.
std::optional<CivilTime> dateOf(std::string_view text) {
    // The whole text must be consumed. Traces: "2008/03/15" is year first because 2008 > 99.
    // "15.03.2008" is day first. "03/15/08" is month first, with year 8 read as 2008. "08-03-15"
    // is year first because of the '-'.
    const auto numbers = threeNumbers(text, 4, "/-.");
    if (!numbers || numbers->length != text.size()) {
        return std::nullopt;
    }
    const auto& [parts, separator, length] = *numbers;
    CivilTime civil;
    if (parts[0] > 99 || separator == '-') {
        civil = {parts[0], parts[1], parts[2]};
    } else if (separator == '.') {
        civil = {parts[2], parts[1], parts[0]};
    } else {
        civil = {parts[2], parts[0], parts[1]};
    }
    // The century is added only when all three numbers are below 100. A four-digit year is
    // therefore never shifted.
    if (parts[0] < 100 && parts[1] < 100 && parts[2] < 100) {
        civil.year += civil.year < 70 ? 2000 : 1900;
    }
    if (!isHoldableYear(civil.year) || !isValidCivil(civil)) {
        return std::nullopt;
    }
    return civil;
}

// "12:34:56" with an optional fraction (dropped); "." may separate the parts too.
std::optional<int> secondOfDayOf(std::string_view text) {
    // Each part has at most two digits. What follows the seconds must be '.' and digits only, and
    // it is dropped. For example, "12:34:56.789" gives 43200 + 2040 + 56 = 45296.
    const auto numbers = threeNumbers(text, 2, ":.");
    if (!numbers) {
        return std::nullopt;
    }
    const std::string_view fraction = text.substr(numbers->length);
    if (!fraction.empty() &&
        (fraction.front() != '.' ||
         fraction.find_first_not_of("0123456789", 1) != std::string_view::npos)) {
        return std::nullopt;
    }
    const int* parts = numbers->values;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) {
        return std::nullopt;
    }
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// Built once from the header, then read() is called for each data line. The members below the
// header state hold one row's values and are reset at the start of each read, so nothing carries
// from one row to the next.
class UnicsvRows {
public:
    // Throws ContentError when the header names no position columns.
    explicit UnicsvRows(std::string_view header);
    // Reads one row into point; false when its values do not read.
    bool read(std::string_view line, FoundPoint& point, bool& hasPosition);

private:
    bool readValue(Column column, std::string_view value);
    bool readDateOrTime(Column column, std::string_view value);
    bool finishTime(FoundPoint& point) const;

    // Fixed by the header and used to split every row.
    char separator_;
    // One entry per header field, in header order; field i of a row is read as columns_[i].
    std::vector<Column> columns_;
    // The factor for altitude values that carry no unit: 0.3048 when any altitude column's header
    // mentions "ft" or "feet", otherwise metres.
    double altitudeFactor_ = 1;
    std::vector<std::string> fields_;

    // The row being read.
    std::optional<double> latitude_, longitude_, altitude_, speed_;
    // Sign factors of 1 or -1 that the row's N/S and E/W columns set. They multiply the
    // coordinates at the end of read.
    double northSouth_ = 1, eastWest_ = 1;
    std::optional<CivilTime> date_;
    std::optional<int> second_;
    std::optional<DateTime> isoTime_;
    // Values from separate year to second columns. Month or day left at 0 becomes 1 in finishTime.
    CivilTime parts_;
    // Only year, month or day columns set this. Hour, minute and second columns alone therefore
    // never give the row a time.
    bool hasDateParts_ = false;
};

// The header is split with the same quoting rules as the rows. "Alt (ft)" matches Altitude and
// sets the feet factor.
UnicsvRows::UnicsvRows(std::string_view header) : separator_(separatorOf(header)) {
    splitFields(header, separator_, fields_);
    bool latitude = false;
    bool longitude = false;
    for (const std::string& name : fields_) {
        const Column column = columnOf(name);
        columns_.push_back(column);
        latitude = latitude || column == Column::Latitude;
        longitude = longitude || column == Column::Longitude;
        const std::string folded = lowered(name);
        if (column == Column::Altitude &&
            (folded.find("ft") != std::string::npos || folded.find("feet") != std::string::npos)) {
            altitudeFactor_ = 0.3048;
        }
    }
    if (!latitude || !longitude) {
        throw ContentError(
            "the header names no latitude and longitude columns, as a CSV "
            "track's must");
    }
}

// A date, a time, or both with a blank between; the first column to give each counts.
bool UnicsvRows::readDateOrTime(Column column, std::string_view value) {
    // A blank splits the value into date and time whatever the column's kind, so a Time column
    // holding "2008/03/15 12:34:56" gives both. Without a blank, Date and UtcDate values are read
    // as dates, and Time, UtcTime and DateTime values as times.
    std::string_view datePart;
    std::string_view timePart;
    if (const std::size_t blank = value.find(' '); blank != std::string_view::npos) {
        datePart = value.substr(0, blank);
        timePart = trimmed(value.substr(blank));
    } else if (column == Column::Date || column == Column::UtcDate) {
        datePart = value;
    } else {
        timePart = value;
    }
    // Once a date or time is set for the row, later columns do not replace it, so when a row has
    // both a UTC and a local date, the one whose column comes first in the header counts.
    if (!datePart.empty() && !date_) {
        date_ = dateOf(datePart);
        if (!date_) {
            return false;
        }
    }
    if (!timePart.empty() && !second_) {
        second_ = secondOfDayOf(timePart);
        if (!second_) {
            return false;
        }
    }
    return true;
}

bool UnicsvRows::readValue(Column column, std::string_view value) {
    // The decimal is truncated toward zero, so "12.9" gives 12. A failed parse makes the whole row
    // unreadable.
    const auto part = [&](int& target) {
        const auto parsed = parseDecimal(value);
        target = parsed ? static_cast<int>(*parsed) : -1;
        return parsed.has_value();
    };
    // Any date or time value containing a 'T' is read whole as an ISO date-time. A later such
    // column overwrites an earlier one, and it takes precedence in finishTime.
    if ((column == Column::Date || column == Column::Time || column == Column::DateTime ||
         column == Column::UtcDate || column == Column::UtcTime) &&
        value.find('T') != std::string_view::npos) {
        isoTime_ = parseIsoDateTime(value);
        return isoTime_.has_value();
    }
    switch (column) {
        case Column::Latitude:
            latitude_ = coordinateOf(value);
            return latitude_.has_value();
        case Column::Longitude:
            longitude_ = coordinateOf(value);
            return longitude_.has_value();
        case Column::Altitude:
            altitude_ = measureOf(
                value, {{"", altitudeFactor_}, {"m", 1}, {"ft", 0.3048}, {"feet", 0.3048}});
            return altitude_.has_value();
        case Column::Speed:
            // A bare number is metres per second, so "10" gives 36 km/h and "10 kt" gives 18.52
            // km/h.
            speed_ = measureOf(value, {{"", 3.6},
                                       {"m/s", 3.6},
                                       {"mps", 3.6},
                                       {"km/h", 1},
                                       {"kmh", 1},
                                       {"kph", 1},
                                       {"mph", 1.609344},
                                       {"mi/h", 1.609344},
                                       {"mih", 1.609344},
                                       {"kt", 1.852},
                                       {"knot", 1.852},
                                       {"knots", 1.852}});
            return speed_.has_value();
        case Column::NorthSouth:
            // Only the first letter counts: 'n' gives 1, and anything else, such as "S" or
            // "South", gives -1. The value is never empty here, because read skips empty values.
            northSouth_ = std::tolower(static_cast<unsigned char>(value.front())) == 'n' ? 1 : -1;
            return true;
        case Column::EastWest:
            eastWest_ = std::tolower(static_cast<unsigned char>(value.front())) == 'e' ? 1 : -1;
            return true;
        case Column::Date:
        case Column::UtcDate:
        case Column::Time:
        case Column::UtcTime:
        case Column::DateTime:
            return readDateOrTime(column, value);
        case Column::Year:
            hasDateParts_ = true;
            return part(parts_.year);
        case Column::Month:
            hasDateParts_ = true;
            return part(parts_.month);
        case Column::Day:
            hasDateParts_ = true;
            return part(parts_.day);
        case Column::Hour:
            return part(parts_.hour);
        case Column::Minute:
            return part(parts_.minute);
        case Column::Second:
            return part(parts_.second);
        case Column::Ignored:
            return true;
    }
    // Reached only for a value outside the enumerators.
    return true;
}

// The row's time from whichever columns gave one; false when they name no real moment.
bool UnicsvRows::finishTime(FoundPoint& point) const {
    // The sources are tried in a fixed order: the ISO date-time first, then the date with its
    // optional time, then the separate parts. When none is present, point.time keeps the default
    // that read gave it.
    if (isoTime_) {
        point.time = *isoTime_;
        return true;
    }
    if (date_) {
        // A date alone is its midnight; a time without a date is no moment a fix can hold.
        point.time = DateTime::fromCivil(*date_).plusSeconds(second_.value_or(0));
        return true;
    }
    if (hasDateParts_) {
        // Hour, minute and second columns count only through this copy. For example, year 8, month
        // 3 and day 15 give 2008-03-15.
        CivilTime civil = parts_;
        if (civil.year < 100) {
            // Year 70 becomes 2070 here, and 71 becomes 1971.
            civil.year += civil.year <= 70 ? 2000 : 1900;
        }
        civil.month = civil.month == 0 ? 1 : civil.month;
        civil.day = civil.day == 0 ? 1 : civil.day;
        if (!isHoldableYear(civil.year) || !isValidCivil(civil)) {
            return false;
        }
        point.time = DateTime::fromCivil(civil);
    }
    return true;
}

bool UnicsvRows::read(std::string_view line, FoundPoint& point, bool& hasPosition) {
    // These hold the previous row's values until reset here.
    latitude_ = longitude_ = altitude_ = speed_ = std::nullopt;
    northSouth_ = eastWest_ = 1;
    date_ = std::nullopt;
    second_ = std::nullopt;
    isoTime_ = std::nullopt;
    parts_ = CivilTime();
    hasDateParts_ = false;
    splitFields(line, separator_, fields_);
    // A row with fewer fields than the header leaves its missing columns unread, and fields beyond
    // the header's count are ignored.
    const std::size_t count = std::min(fields_.size(), columns_.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view value = trimmed(fields_[i]);
        // Empty values are skipped, so any column may be blank. The first value that fails to read
        // rejects the row.
        if (!value.empty() && !readValue(columns_[i], value)) {
            return false;
        }
    }
    // The point is reset after the values are read, because finishTime sets the time only when
    // some column gave one.
    point = FoundPoint();
    if (!finishTime(point)) {
        return false;
    }
    // A point at exactly 0,0 counts as having no position. The sign factors are applied after this
    // check, so "51.3" with an N/S value of "S" gives -51.3.
    hasPosition = latitude_ && longitude_ && (*latitude_ != 0 || *longitude_ != 0);
    point.latitude = latitude_.value_or(0) * northSouth_;
    point.longitude = longitude_.value_or(0) * eastWest_;
    if (altitude_) {
        point.altitudeMetres = *altitude_;
    }
    if (speed_) {
        point.speedKmh = *speed_;
    }
    return true;
}

}  // namespace

// Blank lines and lines starting with '#' are skipped. The first other line is the header, and a
// header without latitude and longitude columns ends the import with that line's number. After
// that, each rejected row is counted in the log by kind and line, and reading goes on. The range
// check sees the signed coordinates, and failing it counts as UnreadableRow.
void readUnicsv(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
                ImportedLog& log) {
    LineReader lines(source, file);
    std::string_view line;
    std::optional<UnicsvRows> rows;
    FoundPoint point;
    while (lines.next(line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (!rows) {
            try {
                rows.emplace(line);
            } catch (const ContentError& error) {
                throw TrackImportError(file, lines.lineNumber(), error.what());
            }
            continue;
        }
        bool hasPosition = false;
        if (!rows->read(line, point, hasPosition)) {
            countProblem(log, ImportProblemKind::UnreadableRow, lines.lineNumber());
        } else if (!hasPosition) {
            countProblem(log, ImportProblemKind::RowWithoutPosition, lines.lineNumber());
        } else if (std::fabs(point.latitude) > 90 || std::fabs(point.longitude) > 180) {
            countProblem(log, ImportProblemKind::UnreadableRow, lines.lineNumber());
        } else {
            points.addTrackPoint(point);
        }
    }
}

}  // namespace corvane::import
