#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tracklog/date_time.h"

namespace corvane::import {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Blanks (space, tab, CR, LF) trimmed from both ends. Inline: it runs for every value of a file,
// and most values have no blanks to trim.
inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits with at most one point and no exponent, as coordinates nearly always come, whose digits
// make a whole number below 2^53: that number and the power of ten to divide it by are exact
// doubles, so one division gives the correctly rounded value, the one from_chars gives, at a
// fraction of its cost. Reads from the start of text and says where it stopped; none when text
// does not start so.
struct ShortDecimal {
    double value;
    std::size_t length;
};
inline std::optional<ShortDecimal> shortDecimal(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    std::uint64_t digits = 0;
    const auto readDigits = [&] {
        const char* const from = at;
        while (at != end && static_cast<unsigned char>(*at - '0') < 10) {
            digits = digits * 10 + static_cast<unsigned>(*at - '0');
            ++at;
        }
        return static_cast<int>(at - from);
    };
    const int wholeDigits = readDigits();
    int fractionDigits = 0;
    if (at != end && *at == '.') {
        ++at;
        fractionDigits = readDigits();
        if (fractionDigits == 0) {
            return std::nullopt;
        }
    }
    constexpr int kMaxDigits = 15;  // 10^15 < 2^53
    const int digitCount = wholeDigits + fractionDigits;
    if (digitCount == 0 || digitCount > kMaxDigits || (at != end && (*at == 'e' || *at == 'E'))) {
        return std::nullopt;
    }
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
    return ShortDecimal{negative ? -value : value, static_cast<std::size_t>(at - text.data())};
}

std::optional<double> parseLongDecimal(std::string_view text);

// A finite decimal number with an optional sign and exponent, after trimming; never looks at the
// locale. None for anything else (an empty text, "nan", "1,5", trailing characters).
inline std::optional<double> parseDecimal(std::string_view text) {
    text = trimmed(text);
    if (const auto number = shortDecimal(text); number && number->length == text.size()) {
        return number->value;
    }
    return parseLongDecimal(text);
}

// The leading decimal number of text and what follows it ("12.5kmh" gives 12.5 and "kmh").
struct LeadingNumber {
    double value;
    std::string_view rest;
};
std::optional<LeadingNumber> parseLeadingDecimal(std::string_view text);

// An XML Schema date-time as GPX and KML write it, in UTC: "2008-03-15T12:34:56Z", with an
// optional fraction of a second (dropped: fixes hold whole seconds) and a zone "Z", "+02:00",
// "-0530" or none (read as UTC); a blank may stand for the "T". A date alone is its midnight.
// None for anything else, and for dates before 1900, which fixes cannot hold.
std::optional<DateTime> parseIsoDateTime(std::string_view text);

// Two decimal digits at text[at]; -1 when they are not.
inline int twoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) {
        return -1;
    }
    const unsigned tens = static_cast<unsigned char>(text[at]) - '0';
    const unsigned units = static_cast<unsigned char>(text[at + 1]) - '0';
    return tens < 10 && units < 10 ? static_cast<int>(tens * 10 + units) : -1;
}

// The earliest moment a fix can hold: DateTime counts seconds from 1899-12-30 and keeps 0 for
// "no time".
inline bool isHoldableYear(int year) {
    return year >= 1900 && year <= 9999;
}

}  // namespace corvane::import
