#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tracklog/date_time.h"

namespace corvane {

// A camera clock offset that is malformed or too large; what() says what is wrong and shows the
// form expected.
class CameraOffsetError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The largest offset either way: 9999 days and a day less a second. It covers a camera whose
// clock went back to its factory year decades ago, and fits the 32-bit settings store.
inline constexpr std::int64_t kLargestCameraOffsetSeconds = 9999 * 86400LL + 86399;

// The grammar of an offset, for help texts and messages.
inline constexpr std::string_view kCameraOffsetForm = "[+|-][DAYSd ]H:MM:SS or [+|-]DAYSd";

// Reads a camera clock offset: an optional sign ("+" when absent), then either a clock "H:MM:SS"
// (hours 0 to 23, minutes and seconds two digits each, 00 to 59), or whole days followed by "d",
// optionally followed by one blank and such a clock. "-1:02:30", "+8:00:00", "+1d 02:00:00" and
// "-2d" are offsets. Returns the offset in seconds, added to a capture time to give the logger's
// time. Throws CameraOffsetError for any other text or an offset beyond 9999 days.
std::int64_t parseCameraOffset(std::string_view text);

// The offset in the form parseCameraOffset reads, always signed: "+0:00:00", "-1:02:30",
// "+1d 02:00:00" (the hours padded to two digits once days are shown).
std::string formatCameraOffset(std::int64_t seconds);

// The offset that takes a photo taken at captureTime to the fix logged at fixTime, for a photo
// and a fix that the user says belong together. Throws CameraOffsetError when either time is
// null or they lie more than the largest offset apart.
std::int64_t cameraOffsetBetween(DateTime captureTime, DateTime fixTime);

}  // namespace corvane
