#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tracklog/date_time.h"
#include "tracklog/field_text.h"

namespace corvane {

// The twelve columns of a log line, in file order.
enum class Field : std::uint8_t {
    GpsDateTime,
    Longitude,
    EW,
    Latitude,
    NS,
    Altitude,
    Speed,
    Mode,
    JourneyIndex,
    Path,
    FileName,
    Reserved,
};
inline constexpr int kFieldCount = 12;

enum class FieldType : std::uint8_t { DateTime, Float, Integer, Text };

FieldType fieldType(Field field);
// The column name as log files and field look-ups know it ("GPS_DATETIME", "FILENAME"...).
std::string_view fieldName(Field field);
// Case-insensitive look-up of a column name.
std::optional<Field> fieldFromName(std::string_view name);
// Characters a text field keeps: 1 for EW and NS, 256 for the others.
std::size_t textFieldWidth(Field field);

// The bit of a numeric field in a fix's null mask; 0 for the others.
constexpr std::uint8_t nullBit(Field field) {
    switch (field) {
        case Field::Longitude:
            return 1u << 0;
        case Field::Latitude:
            return 1u << 1;
        case Field::Altitude:
            return 1u << 2;
        case Field::Speed:
            return 1u << 3;
        case Field::Mode:
            return 1u << 4;
        case Field::JourneyIndex:
            return 1u << 5;
        default:
            return 0;
    }
}

// One fix of the logger. Coordinates are magnitudes in decimal degrees; EW and NS carry the
// hemisphere. A null numeric field holds 0, so reading it as a number gives 0; isNull tells it
// apart for display and export. A null date-time is DateTime() (0).
struct TrackPoint {
    DateTime gpsDateTime;
    double longitude = 0;
    double latitude = 0;
    double speed = 0;
    std::int32_t altitude = 0;
    std::int32_t mode = 0;
    std::int32_t journeyIndex = 0;
    LetterText ew;
    LetterText ns;
    FieldText path;
    FieldText fileName;
    FieldText reserved;

    // Stores a text field (EW, NS, PATH, FILENAME, RESERVED), cut to the field's width.
    void setText(Field field, std::string_view text);

    // Inline: the filter and the statistics ask it several times for every fix of a log.
    bool isNull(Field field) const {
        if (field == Field::GpsDateTime) {
            return gpsDateTime.isNull();
        }
        return (nullMask_ & nullBit(field)) != 0;
    }
    // Marks a numeric field null (value 0) or not null.
    void setNull(Field field, bool null);

    // Longitude negated when EW is exactly "W"; latitude negated when NS is exactly "S".
    double signedLongitude() const { return ew.is('W') ? -longitude : longitude; }
    double signedLatitude() const { return ns.is('S') ? -latitude : latitude; }

private:
    std::uint8_t nullMask_ = 0;
};

}  // namespace corvane
