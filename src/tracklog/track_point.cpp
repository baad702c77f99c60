/*
 * Describes the twelve log fields, namely their names, value types and text widths, by indexing
 * parallel tables with the Field value. It also stores text and null states into a TrackPoint.
 * Name lookup ignores case through equalsIgnoringCase. setText truncates text by UTF-8 characters
 * before storing it, and setNull zeroes a numeric field and keeps its bit in the null mask.
 */
#include "tracklog/track_point.h"

#include <array>

#include "tracklog/text_encoding.h"

namespace corvane {

namespace {

// Both tables are indexed by the cast Field value, so their order must follow Field's enumerators.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "GPS_DATETIME", "LONGITUDE",     "EW",   "LATITUDE", "NS",      "ALTITUDE", "SPEED",
    "MODE",         "JOURNEY_INDEX", "PATH", "FILENAME", "RESERVED"};

constexpr std::array<FieldType, kFieldCount> kFieldTypes = {
    FieldType::DateTime, FieldType::Float,   FieldType::Text,  FieldType::Float,
    FieldType::Text,     FieldType::Integer, FieldType::Float, FieldType::Integer,
    FieldType::Integer,  FieldType::Text,    FieldType::Text,  FieldType::Text};

}  // namespace

FieldType fieldType(Field field) {
    return kFieldTypes[static_cast<std::size_t>(field)];
}

std::string_view fieldName(Field field) {
    return kFieldNames[static_cast<std::size_t>(field)];
}

// For example, "longitude" and "Longitude" both give Field::Longitude. An unknown name gives
// nullopt.
std::optional<Field> fieldFromName(std::string_view name) {
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (equalsIgnoringCase(kFieldNames[i], name)) {
            return static_cast<Field>(i);
        }
    }
    return std::nullopt;
}

std::size_t textFieldWidth(Field field) {
    // Widths are in characters, not bytes: one character for EW and NS, and 256 for every other
    // field.
    return field == Field::EW || field == Field::NS ? 1 : 256;
}

void TrackPoint::setText(Field field, std::string_view text) {
    // For example, "East" stored into EW keeps only "E".
    const std::string_view kept = utf8Prefix(text, textFieldWidth(field));
    switch (field) {
        case Field::EW:
            ew = LetterText(kept);
            break;
        case Field::NS:
            ns = LetterText(kept);
            break;
        case Field::Path:
            path = kept;
            break;
        case Field::FileName:
            fileName = kept;
            break;
        case Field::Reserved:
            reserved = kept;
            break;
        // A call for a field that is not a text field stores nothing.
        default:
            break;
    }
}

void TrackPoint::setNull(Field field, bool null) {
    switch (field) {
        case Field::Longitude:
            // Setting null zeroes the value. Clearing null keeps the value that is already there.
            longitude = null ? 0 : longitude;
            break;
        case Field::Latitude:
            latitude = null ? 0 : latitude;
            break;
        case Field::Speed:
            speed = null ? 0 : speed;
            break;
        case Field::Altitude:
            altitude = null ? 0 : altitude;
            break;
        case Field::Mode:
            mode = null ? 0 : mode;
            break;
        case Field::JourneyIndex:
            journeyIndex = null ? 0 : journeyIndex;
            break;
        case Field::GpsDateTime:
            // The date-time field has no mask bit here. Setting null resets it to a default
            // DateTime, clearing null leaves it as it is, and the function returns before the mask
            // is touched.
            if (null) {
                gpsDateTime = DateTime();
            }
            return;
        default:
            return;
    }
    if (null) {
        nullMask_ |= nullBit(field);
    } else {
        // The cast keeps the complement within the mask's 8 bits, so only this field's bit is
        // cleared.
        nullMask_ &= static_cast<std::uint8_t>(~nullBit(field));
    }
}

}  // namespace corvane
