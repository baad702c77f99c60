#include "tracklog/date_time.h"

#include <algorithm>
#include <cmath>

#include "digit_pairs.h"

namespace corvane {

namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar (H. Hinnant's method).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year =
        static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0));
}

const std::int64_t kEpochDaysFromUnix = daysFromCivil(1899, 12, 30);

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --quotient;
    }
    return quotient;
}

// A part of a pattern that starts at some character: how many letters it takes, and the value
// it writes with its width; no letters when the character is copied as it stands.
struct PatternPart {
    std::size_t letters = 0;
    int value = 0;
    int width = 0;
};

PatternPart partAt(std::string_view pattern, std::size_t at, const CivilTime& civil) {
    const char letter = pattern[at];
    const std::size_t left = pattern.size() - at;
    // Every part is a letter twice or more; most characters of a pattern are single separators.
    if (left < 2 || pattern[at + 1] != letter) {
        return {};
    }
    switch (letter) {
        case 'y':
            if (left >= 4 && pattern[at + 2] == 'y' && pattern[at + 3] == 'y') {
                return {4, civil.year, 4};
            }
            return {2, ((civil.year % 100) + 100) % 100, 2};
        case 'M':
            return {2, civil.month, 2};
        case 'd':
            return {2, civil.day, 2};
        case 'H':
            return {2, civil.hour, 2};
        case 'm':
            return {2, civil.minute, 2};
        case 's':
            return {2, civil.second, 2};
        default:
            return {};
    }
}

// The longest text writePadded gives: a sign and the ten digits of an int.
constexpr std::size_t kMostPaddedCharacters = 11;

// Writes value zero-padded to width at end (a "-" before the digits when negative) and returns
// the new end.
char* writePadded(char* end, int value, int width) {
    if (width == 2 && value >= 0 && value < 100) {
        return writeDigitPair(end, static_cast<unsigned>(value));
    }
    if (width == 4 && value >= 0 && value < 10000) {
        const auto digits = static_cast<unsigned>(value);
        return writeDigitPair(writeDigitPair(end, digits / 100), digits % 100);
    }
    if (value < 0) {
        *end++ = '-';
    }
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    int digits = 1;
    for (unsigned rest = magnitude; rest >= 10; rest /= 10) {
        ++digits;
    }
    // From the last digit back; the magnitude runs out into the padding zeros.
    char* const stop = end + std::max(digits, width);
    for (char* at = stop; at != end;) {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    return stop;
}

}  // namespace

DateTime DateTime::fromCivil(const CivilTime& civil) {
    const std::int64_t days = daysFromCivil(civil.year, static_cast<unsigned>(civil.month),
                                            static_cast<unsigned>(civil.day)) -
                              kEpochDaysFromUnix;
    return DateTime(days * kSecondsPerDay + civil.hour * 3600 + civil.minute * 60 + civil.second);
}

DateTime DateTime::fromDays(double days) {
    return DateTime(static_cast<std::int64_t>(std::llround(days * kSecondsPerDay)));
}

CivilTime DateTime::civil() const {
    CivilTime result;
    const std::int64_t days = floorDiv(seconds_, kSecondsPerDay);
    const std::int64_t secondOfDay = seconds_ - days * kSecondsPerDay;
    civilFromDays(days + kEpochDaysFromUnix, result.year, result.month, result.day);
    result.hour = static_cast<int>(secondOfDay / 3600);
    result.minute = static_cast<int>(secondOfDay / 60 % 60);
    result.second = static_cast<int>(secondOfDay % 60);
    return result;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year)) {
        return 29;
    }
    return kDays[month - 1];
}

bool isValidCivil(const CivilTime& civil) {
    return civil.month >= 1 && civil.month <= 12 && civil.day >= 1 &&
           civil.day <= daysInMonth(civil.year, civil.month) && civil.hour >= 0 &&
           civil.hour <= 23 && civil.minute >= 0 && civil.minute <= 59 && civil.second >= 0 &&
           civil.second <= 59;
}

std::string formatDateTime(DateTime value, std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 4);
    appendDateTime(out, value, pattern);
    return out;
}

void appendDateTime(std::string& out, DateTime value, std::string_view pattern) {
    const CivilTime civil = value.civil();
    // Written into a local buffer and appended in a few pieces: exports format millions of
    // times, and appending each digit and separator to the string costs more than the digits.
    char text[64];
    char* end = text;
    for (std::size_t i = 0; i < pattern.size();) {
        if (end + kMostPaddedCharacters > text + sizeof text) {
            out.append(text, static_cast<std::size_t>(end - text));
            end = text;
        }
        const PatternPart part = partAt(pattern, i, civil);
        if (part.letters == 0) {
            *end++ = pattern[i++];
            continue;
        }
        end = writePadded(end, part.value, part.width);
        i += part.letters;
    }
    out.append(text, static_cast<std::size_t>(end - text));
}

std::string formatLogDateTime(DateTime value) {
    return formatDateTime(value, kLogDateTimePattern);
}

}  // namespace corvane
