/*
 * Splits CSV log records into columns and turns the columns into a fix. splitColumns first tries a
 * fast pass that treats every comma as a separator and gives up at the first quote. It then falls
 * back to a walk that follows the quoting rules, and both passes fill the caller's fixed array
 * through a ColumnCollector. walkQuotes also drives endsInQuotes, which follows a quoted text over
 * line ends, and isStrictlyQuoted checks the stricter form those joined lines must take.
 */
#include "log_columns.h"

#include "byte_lanes.h"

#include <cstdint>
#include <string>

#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    // Nearly every column has no blank at either end.
    if (text.empty() || (!isBlank(text.front()) && !isBlank(text.back()))) {
        return text;
    }
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Collects the columns between the separators found, counting every separator against the limit.
class ColumnCollector {
public:
    ColumnCollector(std::string_view record, std::string_view (&columns)[kFieldCount])
        : record_(record), columns_(columns) {}

    // Positions must come in increasing order. Columns past kFieldCount are dropped, but their
    // separators still count. Since n separators mean n + 1 columns, reaching kMaxLogColumns
    // separators means too many columns.
    void separatorAt(std::size_t at) {
        if (count_ < kFieldCount) {
            columns_[count_++] = std::string_view(record_.data() + start_, at - start_);
        }
        if (++separators_ >= kMaxLogColumns) {
            throw TooManyColumns{};
        }
        start_ = at + 1;
    }
    // The text after the last separator is the last column, so a record without commas is one
    // column and an empty record is one empty column.
    int finish() {
        if (count_ < kFieldCount) {
            columns_[count_++] = std::string_view(record_.data() + start_, record_.size() - start_);
        }
        return count_;
    }

private:
    std::string_view record_;
    std::string_view (&columns_)[kFieldCount];
    int count_ = 0;
    std::size_t separators_ = 0;
    std::size_t start_ = 0;
};

// Finds the separators of a record without quotes, where every comma separates, eight bytes at a
// time. Returns false, having found none, as soon as it meets a quote: the caller then walks the
// record with the quoting rules.
bool splitUnquoted(std::string_view record, std::string_view (&columns)[kFieldCount], int& count) {
    ColumnCollector collector(record, columns);
    const char* const begin = record.data();
    const char* const end = begin + record.size();
    const char* at = begin;
    // Columns written before a quote turns up do no harm, because splitColumns starts over with a
    // fresh collector. Commas before the first quote lie outside quotes in both passes, so any
    // throw here would also come from the second pass.
    for (; at + 8 <= end; at += 8) {
        const std::uint64_t word = loadLanes(at);
        if (lanesEqualTo(word, '"') != 0) {
            return false;
        }
        // found &= found - 1 clears the lowest set bit, so each comma in the word is handed over
        // once, in ascending position, as separatorAt requires.
        for (std::uint64_t found = lanesEqualTo(word, ','); found != 0; found &= found - 1) {
            collector.separatorAt(static_cast<std::size_t>(at - begin) +
                                  static_cast<std::size_t>(firstLane(found)));
        }
    }
    // Checks the last few bytes one at a time.
    for (; at != end; ++at) {
        if (*at == '"') {
            return false;
        }
        if (*at == ',') {
            collector.separatorAt(static_cast<std::size_t>(at - begin));
        }
    }
    count = collector.finish();
    return true;
}

// Walks text with the quoting rules from the given state, telling onSeparator where each comma
// outside quotes is; returns whether a quoted stretch is open at the end.
template <typename OnSeparator>
bool walkQuotes(std::string_view text, bool inQuotes, OnSeparator onSeparator) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, a doubled quote is a literal quote and the stretch stays open; any other
        // quote toggles the state. In a,"b,""c",d the separators are at 1 and 9, which gives the
        // columns a, "b,""c" and d.
        if (c == '"') {
            if (inQuotes && i + 1 < text.size() && text[i + 1] == '"') {
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
        } else if (c == ',' && !inQuotes) {
            onSeparator(i);
        }
    }
    return inQuotes;
}

bool isQuoted(std::string_view text) {
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// Drops the enclosing quotes and turns each doubled quote inside into one.
std::string unquoteText(std::string_view quoted) {
    // Expects isQuoted to hold: "b,""c" becomes b,"c.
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
    // An empty column leaves the text unset and sets no null flag, unlike a number that fails to
    // parse.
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
    // A failed parse marks the field null and leaves the target as it was.
    if (value) {
        target = *value;
    } else {
        fix.setNull(field, true);
    }
}

}  // namespace

int splitColumns(std::string_view record, std::string_view (&columns)[kFieldCount],
                 bool& endsInQuotes) {
    int count = 0;
    endsInQuotes = false;
    // The fast pass met no quote, so no stretch can be open at the end.
    if (splitUnquoted(record, columns, count)) {
        return count;
    }
    ColumnCollector collector(record, columns);
    endsInQuotes =
        walkQuotes(record, false, [&collector](std::size_t at) { collector.separatorAt(at); });
    return collector.finish();
}

bool endsInQuotes(std::string_view text, bool startsInQuotes) {
    return walkQuotes(text, startsInQuotes, [](std::size_t) {});
}

bool isStrictlyQuoted(std::string_view record) {
    std::size_t i = 0;
    const std::size_t size = record.size();
    const auto skipBlanks = [&] {
        while (i < size && isBlank(record[i])) {
            ++i;
        }
    };
    // Each round reads one column. It is either quoted, closed and followed only by blanks before
    // the comma or the end, or free of quotes altogether. A record of a quoted a""b plus blanks,
    // then ",c", passes. a"b,c fails, as do "a"b and an unclosed quote. An empty record passes.
    while (true) {
        skipBlanks();
        if (i < size && record[i] == '"') {
            for (++i;; ++i) {
                if (i == size) {
                    return false;
                }
                if (record[i] == '"') {
                    if (i + 1 < size && record[i + 1] == '"') {
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            ++i;
            skipBlanks();
            if (i < size && record[i] != ',') {
                return false;
            }
        } else {
            while (i < size && record[i] != ',') {
                if (record[i] == '"') {
                    return false;
                }
                ++i;
            }
        }
        // A trailing comma loops once more and reads an empty last column.
        if (i == size) {
            return true;
        }
        ++i;  // the comma
    }
}

TrackPoint fixFromColumns(const std::string_view (&columns)[kFieldCount], int count) {
    // Column k holds the field whose enum value is k. Fields beyond the columns read come out
    // empty, and every column is trimmed of blanks at both ends.
    const auto column = [&](Field field) {
        const int k = static_cast<int>(field);
        return k < count ? trimBlanks(columns[k]) : std::string_view();
    };
    TrackPoint fix;
    if (const std::string_view text = column(Field::GpsDateTime); !text.empty()) {
        // An unparsable time leaves a default-constructed DateTime, and an empty one leaves the
        // field untouched. Neither sets a null flag.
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

}  // namespace corvane
