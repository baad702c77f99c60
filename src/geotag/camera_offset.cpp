/*
 * Reads and writes a camera clock offset, in seconds, written as a sign, an optional day count
 * with "d", then H:MM:SS, and derives one from a capture time and a fix time. parseCameraOffset
 * and formatCameraOffset are inverses on well-formed text: "-1d 02:30:00" parses to -(86400 +
 * 9000) = -95400, and -95400 formats back to "-1d 02:30:00". Every malformed text ends in the same
 * CameraOffsetError.
 */
#include "geotag/camera_offset.h"

#include <charconv>
#include <optional>

namespace corvane {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerMinute = 60;
// Up to 9999 days, the largest offset.
constexpr std::size_t kLargestDayDigits = 4;

[[noreturn]] void malformed(std::string_view text) {
    throw CameraOffsetError("'" + std::string(text) + "' is not a camera clock offset; write " +
                            std::string(kCameraOffsetForm) +
                            ", such as -1:02:30, +8:00:00 or +1d 02:00:00");
}

// Reads the digits at the front of rest, between minDigits and maxDigits of them, and drops them.
std::optional<int> takeNumber(std::string_view& rest, std::size_t minDigits,
                              std::size_t maxDigits) {
    std::size_t digits = 0;
    // The run is counted up to one digit past maxDigits, so an over-long run such as "123" for a
    // two-digit part is refused as a whole rather than split.
    while (digits < rest.size() && digits < maxDigits + 1 && rest[digits] >= '0' &&
           rest[digits] <= '9') {
        ++digits;
    }
    if (digits < minDigits || digits > maxDigits) {
        return std::nullopt;
    }
    int value = 0;
    // The digit count is capped at the maximum, at most four here, so the value fits an int.
    std::from_chars(rest.data(), rest.data() + digits, value);
    rest.remove_prefix(digits);
    return value;
}

bool takeChar(std::string_view& rest, char wanted) {
    if (rest.empty() || rest.front() != wanted) {
        return false;
    }
    rest.remove_prefix(1);
    return true;
}

// "H:MM:SS" with each part below its carry; the whole of rest.
std::optional<std::int64_t> clockSeconds(std::string_view rest) {
    const auto hours = takeNumber(rest, 1, 2);
    // Hours take one or two digits up to 23, so both "2:00:00" and "02:00:00" are accepted.
    if (!hours || *hours > 23 || !takeChar(rest, ':')) {
        return std::nullopt;
    }
    // Minutes and seconds need exactly two digits: "1:2:03" is refused.
    const auto minutes = takeNumber(rest, 2, 2);
    if (!minutes || *minutes > 59 || !takeChar(rest, ':')) {
        return std::nullopt;
    }
    const auto seconds = takeNumber(rest, 2, 2);
    if (!seconds || *seconds > 59 || !rest.empty()) {
        return std::nullopt;
    }
    return *hours * kSecondsPerHour + *minutes * kSecondsPerMinute + *seconds;
}

std::string twoDigits(std::int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::int64_t parseCameraOffset(std::string_view text) {
    std::string_view rest = text;
    std::int64_t sign = 1;
    if (takeChar(rest, '-')) {
        sign = -1;
    } else {
        // A leading '+' is optional; without a sign the offset is positive.
        takeChar(rest, '+');
    }
    std::int64_t days = 0;
    // Only the digits between the sign and the first 'd' may form the day count, so "+1x d" or "d"
    // alone are refused.
    const std::size_t dayMark = rest.find('d');
    if (dayMark != std::string_view::npos) {
        std::string_view dayText = rest.substr(0, dayMark);
        const auto count = takeNumber(dayText, 1, kLargestDayDigits);
        if (!count || !dayText.empty()) {
            malformed(text);
        }
        days = *count;
        rest.remove_prefix(dayMark + 1);
        // A day count with nothing after it, such as "+3d", stands alone: 3 × 86400 = 259200
        // seconds.
        if (rest.empty()) {
            return sign * days * DateTime::kSecondsPerDay;
        }
        // Exactly one space must separate the days from the clock part.
        if (!takeChar(rest, ' ')) {
            malformed(text);
        }
    }
    const std::optional<std::int64_t> clock = clockSeconds(rest);
    if (!clock) {
        malformed(text);
    }
    return sign * (days * DateTime::kSecondsPerDay + *clock);
}

std::string formatCameraOffset(std::int64_t seconds) {
    const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
    const std::int64_t days = magnitude / DateTime::kSecondsPerDay;
    const std::int64_t clock = magnitude % DateTime::kSecondsPerDay;
    const std::int64_t hours = clock / kSecondsPerHour;
    std::string text(1, seconds < 0 ? '-' : '+');
    // With days present the hours are padded to two digits ("+1d 02:00:00"); without them they are
    // not ("+2:00:00").
    if (days > 0) {
        text += std::to_string(days) + "d " + twoDigits(hours);
    } else {
        text += std::to_string(hours);
    }
    return text + ":" + twoDigits(clock % kSecondsPerHour / kSecondsPerMinute) + ":" +
           twoDigits(clock % kSecondsPerMinute);
}

std::int64_t cameraOffsetBetween(DateTime captureTime, DateTime fixTime) {
    if (captureTime.isNull() || fixTime.isNull()) {
        throw CameraOffsetError(
            "The photo's capture time and the fix's time are both needed to set the offset");
    }
    // The result keeps secondsUntil's sign and is bounded by kLargestCameraOffsetSeconds in either
    // direction.
    const std::int64_t offset = captureTime.secondsUntil(fixTime);
    if (offset > kLargestCameraOffsetSeconds || offset < -kLargestCameraOffsetSeconds) {
        throw CameraOffsetError(
            "The photo and the fix lie " +
            std::to_string((offset < 0 ? -offset : offset) / DateTime::kSecondsPerDay) +
            " days apart, more than a camera clock offset may be");
    }
    return offset;
}

}  // namespace corvane
