#include "export/nmea_writer.h"

#include <cmath>

#include "export/number_text.h"
#include "tracklog/value_text.h"

namespace corvane {

namespace {

constexpr double kUnparsed = -9999;

struct DegreeParts {
    double degrees;
    double minutes;
    double seconds;
};

void appendTwoDigits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// Degrees and minutes as NMEA packs them: the degrees padded to their width, then the minutes with
// two integer digits, rounded to 6 decimals and never in exponent form; minutes that round to 60
// carry into the degrees. 22.54321 gives 2232.5926, 22.0 gives 2200, 5.25 gives 0515.
void assignDegreeMinuteText(std::string& text, double value, std::size_t degreeWidth) {
    const double magnitude = std::fabs(value);
    double degrees = std::trunc(magnitude);
    double minutes = roundToDecimals((magnitude - degrees) * 60, 6);
    if (minutes >= 60) {
        degrees += 1;
        minutes -= 60;
    }
    text.assign(value < 0 ? "-" : "");
    const std::size_t degreesAt = text.size();
    appendTrimmedFixed(text, degrees, 0);
    const std::size_t degreeDigits = text.size() - degreesAt;
    if (degreeDigits < degreeWidth) {
        text.insert(degreesAt, degreeWidth - degreeDigits, '0');
    }
    if (minutes < 10) {
        text.push_back('0');
    }
    appendTrimmedFixed(text, minutes, 6);
}

// Converts a coordinate text into its sentence form, filling the parts; the form becomes "0" and
// the parts keep their old values when the text does not parse.
void convertCoordinate(std::string_view text, std::size_t degreeWidth, std::string& form,
                       DegreeParts& parts) {
    const double value = parseLogFloat(text).value_or(kUnparsed);
    if (value == kUnparsed) {
        form.assign("0");
        return;
    }
    const double degrees = std::trunc(value);
    const double minutes = (value - degrees) * 60;
    parts.degrees = degrees;
    parts.minutes = std::trunc(minutes);
    parts.seconds = roundToDecimals((minutes - std::trunc(minutes)) * 60, 2);
    assignDegreeMinuteText(form, value, degreeWidth);
}

}  // namespace

std::string nmeaChecksum(std::string_view body) {
    unsigned char sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    return {kHex[sum >> 4], kHex[sum & 0xF]};
}

TNMEA::TNMEA(std::ostream& out) : out_(out) {
    setGPSDateTime(DateTime());
}

void TNMEA::setLongitude(std::string_view text) {
    DegreeParts parts{LongitudeDegree, LongitudeMinutes, LongitudeSeconds};
    convertCoordinate(text, 3, longitudeText_, parts);
    LongitudeDegree = parts.degrees;
    LongitudeMinutes = parts.minutes;
    LongitudeSeconds = parts.seconds;
}

void TNMEA::setLatitude(std::string_view text) {
    DegreeParts parts{LatitudeDegree, LatitudeMinutes, LatitudeSeconds};
    convertCoordinate(text, 2, latitudeText_, parts);
    LatitudeDegree = parts.degrees;
    LatitudeMinutes = parts.minutes;
    LatitudeSeconds = parts.seconds;
}

void TNMEA::setGPSDateTime(DateTime value) {
    const CivilTime civil = value.civil();
    timeText_.clear();
    appendTwoDigits(timeText_, civil.hour);
    appendTwoDigits(timeText_, civil.minute);
    appendTwoDigits(timeText_, civil.second);
    dateText_.clear();
    appendTwoDigits(dateText_, civil.day);
    appendTwoDigits(dateText_, civil.month);
    // Two digits of the year whatever the century: a date field has room for no more.
    appendTwoDigits(dateText_, (civil.year % 100 + 100) % 100);
}

void TNMEA::setSpeed(std::string_view text) {
    const double kmh = parseLogFloat(text).value_or(0);
    knotsText_.clear();
    if (kmh == 0) {
        knotsText_.push_back('0');
    } else {
        appendTrimmedFixed(knotsText_, roundToDecimals(kmh / 1.852, 6), 6);
    }
}

void TNMEA::WriteSentences() {
    const auto appendSentence = [this] {
        out_.append('$');
        out_.append(body_);
        out_.append('*');
        out_.append(nmeaChecksum(body_));
        out_.append("\r\n");
    };
    body_.assign("GPRMC,");
    body_.append(timeText_).append(",A,").append(latitudeText_).append(",").append(NS);
    body_.append(",").append(longitudeText_).append(",").append(WE).append(",");
    body_.append(knotsText_).append(",0.000000,").append(dateText_).append(",,");
    appendSentence();
    body_.assign("GPGGA,");
    body_.append(timeText_).append(",").append(latitudeText_).append(",").append(NS);
    body_.append(",").append(longitudeText_).append(",").append(WE).append(",1,00,0.0,");
    body_.append(Altitude).append(",M,0.0,M,,");
    appendSentence();
    out_.append("$GPGSA,A,3,,,,,,,,,,,,,0.0,0.0,0.0*32\r\n");
    out_.passOnIfFull();
}

void TNMEA::AppendSentences(std::string_view written) {
    out_.append(written);
    out_.passOnIfFull();
}

void TNMEA::Save() {
    out_.flush();
}

}  // namespace corvane
