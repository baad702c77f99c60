#include "export/nmea_writer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// The last two digits of a non-negative value.
char* writeTwoDigits(char* at, int value) {
    *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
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

// Converts a coordinate read from its text into its sentence form, filling the parts; the form
// becomes "0" and the parts keep their old values when the text was no number.
void convertCoordinate(std::optional<double> read, std::size_t degreeWidth, std::string& form,
                       DegreeParts& parts) {
    const double value = read.value_or(kUnparsed);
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

namespace {

// The exclusive-or of every byte, eight at a time: under XOR each byte of a word stays in its own
// lane, so the lanes folded together at the end give the same as byte after byte.
unsigned char xorOfBytes(std::string_view text) {
    std::uint64_t lanes = 0;
    std::size_t i = 0;
    for (; i + sizeof lanes <= text.size(); i += sizeof lanes) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        lanes ^= word;
    }
    for (; i < text.size(); ++i) {
        lanes ^= static_cast<unsigned char>(text[i]);
    }
    lanes ^= lanes >> 32;
    lanes ^= lanes >> 16;
    lanes ^= lanes >> 8;
    return static_cast<unsigned char>(lanes);
}

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// A sentence is built in place in the output: "$", then its body, then endSentence.
std::size_t beginSentence(std::string& out) {
    out.push_back('$');
    return out.size();
}

// Ends the sentence whose body starts at bodyAt with its checksum and CR LF.
void endSentence(std::string& out, std::size_t bodyAt) {
    const unsigned char sum = xorOfBytes(std::string_view(out).substr(bodyAt));
    const char end[] = {'*', kHexDigits[sum >> 4], kHexDigits[sum & 0xF], '\r', '\n'};
    out.append(end, sizeof end);
}

}  // namespace

std::string nmeaChecksum(std::string_view body) {
    const unsigned char sum = xorOfBytes(body);
    return {kHexDigits[sum >> 4], kHexDigits[sum & 0xF]};
}

TNMEA::TNMEA(std::ostream& out) : out_(out) {
    setGPSDateTime(DateTime());
}

TNMEA::TNMEA(std::string& sentences) : out_(sentences) {
    setGPSDateTime(DateTime());
}

void TNMEA::setLongitude(std::string_view text) {
    setLongitude(parseLogFloat(text));
}

void TNMEA::setLongitude(std::optional<double> degrees) {
    DegreeParts parts{LongitudeDegree, LongitudeMinutes, LongitudeSeconds};
    convertCoordinate(degrees, 3, longitudeText_, parts);
    LongitudeDegree = parts.degrees;
    LongitudeMinutes = parts.minutes;
    LongitudeSeconds = parts.seconds;
}

void TNMEA::setLatitude(std::string_view text) {
    setLatitude(parseLogFloat(text));
}

void TNMEA::setLatitude(std::optional<double> degrees) {
    DegreeParts parts{LatitudeDegree, LatitudeMinutes, LatitudeSeconds};
    convertCoordinate(degrees, 2, latitudeText_, parts);
    LatitudeDegree = parts.degrees;
    LatitudeMinutes = parts.minutes;
    LatitudeSeconds = parts.seconds;
}

void TNMEA::setGPSDateTime(DateTime value) {
    const CivilTime civil = value.civil();
    char text[6];
    writeTwoDigits(writeTwoDigits(writeTwoDigits(text, civil.hour), civil.minute), civil.second);
    timeText_.assign(text, sizeof text);
    // Two digits of the year whatever the century: a date field has room for no more.
    writeTwoDigits(writeTwoDigits(writeTwoDigits(text, civil.day), civil.month),
                   (civil.year % 100 + 100) % 100);
    dateText_.assign(text, sizeof text);
}

void TNMEA::setSpeed(std::string_view text) {
    setSpeed(parseLogFloat(text));
}

void TNMEA::setSpeed(std::optional<double> read) {
    const double kmh = read.value_or(0);
    knotsText_.clear();
    if (kmh == 0) {
        knotsText_.push_back('0');
    } else {
        appendTrimmedFixed(knotsText_, roundToDecimals(kmh / 1.852, 6), 6);
    }
}

void TNMEA::WriteSentences() {
    std::string& out = out_.buffer();
    std::size_t bodyAt = beginSentence(out);
    out.append("GPRMC,").append(timeText_).append(",A,").append(latitudeText_).append(",");
    out.append(NS).append(",").append(longitudeText_).append(",").append(WE).append(",");
    out.append(knotsText_).append(",0.000000,").append(dateText_).append(",,");
    endSentence(out, bodyAt);
    bodyAt = beginSentence(out);
    out.append("GPGGA,").append(timeText_).append(",").append(latitudeText_).append(",");
    out.append(NS).append(",").append(longitudeText_).append(",").append(WE);
    out.append(",1,00,0.0,").append(Altitude).append(",M,0.0,M,,");
    endSentence(out, bodyAt);
    out.append("$GPGSA,A,3,,,,,,,,,,,,,0.0,0.0,0.0*32\r\n");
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
