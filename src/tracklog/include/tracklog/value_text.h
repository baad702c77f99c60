#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tracklog/date_time.h"
#include "tracklog/track_point.h"

namespace corvane {

// Column readers of the log file. Each takes a column's text with blanks already trimmed and gives
// no value (a null field) for an empty or malformed text. None of them looks at the locale.

// An optional sign, then decimal digits or hexadecimal digits after "$" or "0x"; must fit in 32
// bits.
std::optional<std::int32_t> parseLogInteger(std::string_view text);
// An optional sign, digits with an optional "." and fraction, an optional exponent. Never a comma.
std::optional<double> parseLogFloat(std::string_view text);
// Year, month and day, then optionally hour, minute and second: "2008/03/15 12:34:56",
// "2008-03-15", "2008/03/15 12:3". Out-of-range parts and days the calendar lacks give no value.
std::optional<DateTime> parseLogDateTime(std::string_view text);

// The general float form of every export: at most 15 significant digits, "." as decimal point, no
// trailing zeros, exponent form ("1E-6", "1.5E20") below 0.00001 or from 1E15 on.
std::string formatFloat(double value);
std::string formatInteger(std::int64_t value);
// The same, appended: exports write millions of them and reuse one buffer.
void appendFloat(std::string& out, double value);
// What the general form of value reads back as, without writing it: value itself when the text
// holds all its digits (as for the short decimals of logs), the text's 15-digit rounding when
// not; 0 for NaN (written "0") and nothing for the infinities ("INF" is no number).
std::optional<double> floatTextValue(double value);
void appendInteger(std::string& out, std::int64_t value);

// A field of a fix as every export writes it: null as the empty text, date-times as
// "yyyy/MM/dd HH:mm:ss", floats in the general form, texts as stored.
std::string fieldText(const TrackPoint& fix, Field field);
void appendFieldText(std::string& out, const TrackPoint& fix, Field field);
// A text field (EW, NS, PATH, FILENAME, RESERVED) as stored; empty for the other fields.
std::string_view textFieldView(const TrackPoint& fix, Field field);

// Coordinates as signed degrees in the general form: "-" for S and W, none for 0; null gives "".
std::string signedLatitudeText(const TrackPoint& fix);
std::string signedLongitudeText(const TrackPoint& fix);

}  // namespace corvane
