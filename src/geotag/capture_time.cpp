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

// One wording wherever a capture time is refused: the text as the photo holds it, so that the user
// recognises what the camera wrote.
std::string invalidDateMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid date and time";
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
        throw InvalidCaptureTimeError(invalidDateMessage(text));
    }
    return DateTime::fromCivil(civil);
}

DateTime selectedPhotoCaptureTime(std::string_view text) {
    const DateTime time = convertExifDateTime(text);
    if (time.isNull()) {
        throw InvalidCaptureTimeError(invalidDateMessage(text));
    }
    return time;
}

}  // namespace corvane
