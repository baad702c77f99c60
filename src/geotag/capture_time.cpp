#include "geotag/capture_time.h"

#include <charconv>
#include <optional>
#include <string>

namespace corvane {

namespace {

constexpr std::size_t kExifDateTimeLength = 19;

std::optional<int> decimalField(std::string_view text, std::size_t offset, std::size_t length) {
    const std::string_view field = text.substr(offset, length);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

// The parts as plain integers without leading zeros, the form users know from the log program's
// own date errors: year/month/day hour:minute:second.millisecond.
std::string invalidDateMessage(const CivilTime& civil) {
    return "''" + std::to_string(civil.year) + "/" + std::to_string(civil.month) + "/" +
           std::to_string(civil.day) + " " + std::to_string(civil.hour) + ":" +
           std::to_string(civil.minute) + ":" + std::to_string(civil.second) +
           ".0'' is not a valid date and time";
}

}  // namespace

DateTime convertExifDateTime(std::string_view text) {
    if (text.size() != kExifDateTimeLength) {
        return {};
    }
    const auto year = decimalField(text, 0, 4);
    const auto month = decimalField(text, 5, 2);
    const auto day = decimalField(text, 8, 2);
    const auto hour = decimalField(text, 11, 2);
    const auto minute = decimalField(text, 14, 2);
    const auto second = decimalField(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return {};
    }
    const CivilTime civil{*year, *month, *day, *hour, *minute, *second};
    // Year 0 and below has no place in the calendar a capture time is written in.
    if (civil.year < 1 || !isValidCivil(civil)) {
        throw InvalidCaptureTimeError(invalidDateMessage(civil));
    }
    return DateTime::fromCivil(civil);
}

DateTime selectedPhotoCaptureTime(std::string_view text) {
    const std::string message = "'" + std::string(text) + "' is not a valid date and time";
    try {
        const DateTime time = convertExifDateTime(text);
        if (!time.isNull()) {
            return time;
        }
    } catch (const InvalidCaptureTimeError&) {
        // The browser names the text as the photo holds it, not its parts.
    }
    throw InvalidCaptureTimeError(message);
}

}  // namespace corvane
