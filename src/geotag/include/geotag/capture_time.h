#pragma once

#include <stdexcept>
#include <string_view>

#include "tracklog/date_time.h"

namespace corvane {

// A capture time whose six numbers name no real calendar moment, such as the
// 0000:00:00 00:00:00 that cameras with an unset clock write.
class InvalidCaptureTimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Converts an EXIF DateTimeOriginal text ("YYYY:MM:DD HH:MM:SS") into a date-time. Fields are cut
// by position, so any separators are accepted. A text that is not 19 characters long, or a field
// that is not a decimal number, gives the null date-time. Numbers that form no valid date and
// time throw InvalidCaptureTimeError.
DateTime convertExifDateTime(std::string_view text);

// The capture time of the photo the user selects in the browser, where an unreadable time is an
// error to report rather than a photo to skip: the same rule, but a text that gives no time, or
// numbers that form no date, throw InvalidCaptureTimeError "'<text>' is not a valid date and time".
DateTime selectedPhotoCaptureTime(std::string_view text);

}  // namespace corvane
