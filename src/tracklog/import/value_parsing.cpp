/*
 * Number and date-time parsing for the import readers, none of it dependent on the locale.
 * Decimals take the inline shortDecimal path first and fall back to std::from_chars, which also
 * reads exponents. Non-finite results are rejected. parseIsoDateTime checks fixed character
 * positions for an XML Schema date-time, reads the zone offset, and returns the moment shifted to
 * UTC.
 */
#include "value_parsing.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace corvane::import {

namespace {

// std::from_chars takes no leading "+"; a sign is fine before digits or a decimal point only.
std::string_view withoutPlus(std::string_view text) {
    // "+5" becomes "5". "+-5" and "++5" keep their plus, so they fail to parse, and a lone "+" is
    // left as it is.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// The fast path reports how far it read, which gives the rest. "1e3m" fails the fast path at the
// 'e', and from_chars then gives 1000 with rest "m".
std::optional<LeadingNumber> leadingDecimal(std::string_view text) {
    text = withoutPlus(text);
    if (const auto number = shortDecimal(text)) {
        return LeadingNumber{number->value, text.substr(number->length)};
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which no coordinate or speed can be.
    if (error != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return LeadingNumber{value, text.substr(static_cast<std::size_t>(end - text.data()))};
}

// Reads the zone designator at the end of a date-time; returns its offset from UTC in seconds.
std::optional<int> zoneOffsetSeconds(std::string_view zone) {
    // An empty zone means no designator and is read as UTC. After the sign come "02:00", "0200" or
    // "02". twoDigits gives -1 for non-digits, which the range check rejects. For example,
    // "-05:30" gives -(18000 + 1800) = -19800.
    if (zone.empty() || zone == "Z" || zone == "z") {
        return 0;
    }
    if (zone.front() != '+' && zone.front() != '-') {
        return std::nullopt;
    }
    const int sign = zone.front() == '-' ? -1 : 1;
    zone.remove_prefix(1);
    const int hours = twoDigits(zone, 0);
    int minutes = 0;
    if (zone.size() == 5 && zone[2] == ':') {
        minutes = twoDigits(zone, 3);
    } else if (zone.size() == 4) {
        minutes = twoDigits(zone, 2);
    } else if (zone.size() != 2) {
        return std::nullopt;
    }
    if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) {
        return std::nullopt;
    }
    return sign * (hours * 3600 + minutes * 60);
}

}  // namespace

// The text is not trimmed here, so the whole of it must be one number; parseDecimal trims before
// calling.
std::optional<double> parseLongDecimal(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto number = leadingDecimal(text);
    if (!number || !number->rest.empty()) {
        return std::nullopt;
    }
    return number->value;
}

std::optional<LeadingNumber> parseLeadingDecimal(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    return leadingDecimal(text);
}

std::optional<DateTime> parseIsoDateTime(std::string_view text) {
    text = trimmed(text);
    // yyyy-MM-dd
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const int century = twoDigits(text, 0);
    const int yearInCentury = twoDigits(text, 2);
    CivilTime civil;
    civil.year = century * 100 + yearInCentury;
    civil.month = twoDigits(text, 5);
    civil.day = twoDigits(text, 8);
    if (century < 0 || yearInCentury < 0) {
        return std::nullopt;
    }
    int zone = 0;
    std::int64_t extraSeconds = 0;
    // The separator at offset 10 may be 'T', 't' or a blank. A fraction after the seconds needs at
    // least one digit, and everything after it is the zone. For example,
    // "2008-03-15T12:34:56.5+02:00" gives 10:34:56 UTC.
    if (text.size() > 10) {
        // THH:mm:ss
        if ((text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text.size() < 19 ||
            text[13] != ':' || text[16] != ':') {
            return std::nullopt;
        }
        civil.hour = twoDigits(text, 11);
        civil.minute = twoDigits(text, 14);
        civil.second = twoDigits(text, 17);
        std::size_t at = 19;
        if (at < text.size() && text[at] == '.') {
            ++at;
            const std::size_t digitsFrom = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                ++at;
            }
            if (at == digitsFrom) {
                return std::nullopt;
            }
        }
        const auto offset = zoneOffsetSeconds(text.substr(at));
        if (!offset) {
            return std::nullopt;
        }
        zone = *offset;
        // 24:00:00 ends a day in the schema's form: the next day's midnight.
        if (civil.hour == 24 && civil.minute == 0 && civil.second == 0) {
            civil.hour = 0;
            extraSeconds = DateTime::kSecondsPerDay;
        }
    }
    // Days up to 28 exist in every month; the calendar decides only beyond.
    const bool valid = civil.month >= 1 && civil.month <= 12 && civil.day >= 1 &&
                       (civil.day <= 28 || isValidCivil(civil)) && civil.hour >= 0 &&
                       civil.hour < 24 && civil.minute >= 0 && civil.minute < 60 &&
                       civil.second >= 0 && civil.second < 60;
    if (!isHoldableYear(civil.year) || !valid) {
        return std::nullopt;
    }
    // The offset is subtracted because local time minus the offset is UTC: +02:00 takes 7200
    // seconds off.
    const DateTime moment = DateTime::fromCivil(civil).plusSeconds(extraSeconds - zone);
    if (moment.isNull() || moment.seconds() < 0) {
        return std::nullopt;
    }
    return moment;
}

}  // namespace corvane::import
