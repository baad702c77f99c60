#include "tracklog/date_time.h"

#include <cmath>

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

// Most characters of a pattern are separators; only these letters may start a part.
bool isPartLetter(char c) {
    switch (c) {
        case 'y':
        case 'M':
        case 'd':
        case 'H':
        case 'm':
        case 's':
            return true;
        default:
            return false;
    }
}

void appendPadded(std::string& out, int value, int width) {
    // Filled from the right into a local buffer and appended once.
    char text[16];
    char* at = text + sizeof text;
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    int count = 0;
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++count;
    } while (magnitude != 0);
    for (; count < width; ++count) {
        *--at = '0';
    }
    if (value < 0) {
        *--at = '-';
    }
    out.append(at, static_cast<std::size_t>(text + sizeof text - at));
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
    for (std::size_t i = 0; i < pattern.size();) {
        const std::string_view rest = pattern.substr(i);
        if (!isPartLetter(rest[0])) {
            out.push_back(rest[0]);
            ++i;
        } else if (rest.starts_with("yyyy")) {
            appendPadded(out, civil.year, 4);
            i += 4;
        } else if (rest.starts_with("yy")) {
            appendPadded(out, ((civil.year % 100) + 100) % 100, 2);
            i += 2;
        } else if (rest.starts_with("MM")) {
            appendPadded(out, civil.month, 2);
            i += 2;
        } else if (rest.starts_with("dd")) {
            appendPadded(out, civil.day, 2);
            i += 2;
        } else if (rest.starts_with("HH")) {
            appendPadded(out, civil.hour, 2);
            i += 2;
        } else if (rest.starts_with("mm")) {
            appendPadded(out, civil.minute, 2);
            i += 2;
        } else if (rest.starts_with("ss")) {
            appendPadded(out, civil.second, 2);
            i += 2;
        } else {
            out.push_back(pattern[i]);
            ++i;
        }
    }
}

std::string formatLogDateTime(DateTime value) {
    return formatDateTime(value, kLogDateTimePattern);
}

}  // namespace corvane
