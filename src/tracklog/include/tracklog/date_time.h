#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// A calendar date and time of day, broken into its parts.
struct CivilTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A moment to the whole second, counted from 1899-12-30 00:00:00: the epoch of the day counts that
// log files were designed around, so day arithmetic stays compatible. The value 0 stands for
// "no time" (a null date-time field): no valid log date (year 1900 or later) maps to it.
class DateTime {
public:
    static constexpr std::int64_t kSecondsPerDay = 86400;

    constexpr DateTime() = default;
    static constexpr DateTime fromSeconds(std::int64_t seconds) { return DateTime(seconds); }
    static DateTime fromCivil(const CivilTime& civil);
    // Days with a fraction of a day since the epoch, rounded to the nearest second.
    static DateTime fromDays(double days);

    constexpr bool isNull() const { return seconds_ == 0; }
    constexpr std::int64_t seconds() const { return seconds_; }
    double days() const { return static_cast<double>(seconds_) / kSecondsPerDay; }
    CivilTime civil() const;

    constexpr DateTime plusSeconds(std::int64_t delta) const { return DateTime(seconds_ + delta); }
    constexpr std::int64_t secondsUntil(DateTime later) const { return later.seconds_ - seconds_; }

    constexpr auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t seconds_ = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// True when the parts name a real calendar date and a time of day (0:00:00 to 23:59:59).
bool isValidCivil(const CivilTime& civil);

// Formats with a fixed pattern whose letters are yyyy, yy, MM, dd, HH, mm and ss (zero-padded to
// their width); every other character is copied as it stands, so "/" and ":" never follow a locale.
std::string formatDateTime(DateTime value, std::string_view pattern);
void appendDateTime(std::string& out, DateTime value, std::string_view pattern);

// "yyyy/MM/dd HH:mm:ss", the form of log files, the grid and the tree labels.
inline constexpr std::string_view kLogDateTimePattern = "yyyy/MM/dd HH:mm:ss";
std::string formatLogDateTime(DateTime value);

}  // namespace corvane
