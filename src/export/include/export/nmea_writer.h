#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "export/chunked_output.h"
#include "tracklog/date_time.h"

namespace corvane {

// NMEA 0183 sentences, three per fix ($GPRMC, $GPGGA and a fixed $GPGSA), each line ended by
// CR LF. Setting a coordinate, the time or the speed converts it to its sentence form at once;
// WriteSentences appends the lines of the current values.
class TNMEA {
public:
    explicit TNMEA(std::ostream& out);
    // Writes the sentences into sentences, for AppendSentences of another TNMEA.
    explicit TNMEA(std::string& sentences);

    // Decimal degrees as text ("." decimal point); text that does not parse gives the field "0".
    void setLongitude(std::string_view text);
    void setLatitude(std::string_view text);
    // The same with the number the text reads as, nothing for a text that does not parse: for a
    // writer that has the number, to spare writing and reading a text.
    void setLongitude(std::optional<double> degrees);
    void setLatitude(std::optional<double> degrees);
    void setGPSDateTime(DateTime value);
    // km/h as text; written in knots.
    void setSpeed(std::string_view text);
    void setSpeed(std::optional<double> kmh);

    // Written unchanged.
    std::string Altitude;
    std::string WE;
    std::string NS;

    // The parts of the last coordinate converted (seconds rounded to 2 decimals); the sentences do
    // not use them.
    double LongitudeDegree = 0;
    double LongitudeMinutes = 0;
    double LongitudeSeconds = 0;
    double LatitudeDegree = 0;
    double LatitudeMinutes = 0;
    double LatitudeSeconds = 0;

    void WriteSentences();
    // Adds sentences that another TNMEA wrote.
    void AppendSentences(std::string_view written);
    // Flushes the stream.
    void Save();

private:
    ChunkedOutput out_;
    std::string longitudeText_ = "0";
    std::string latitudeText_ = "0";
    std::string timeText_;
    std::string dateText_;
    std::string knotsText_ = "0";
};

// The NMEA checksum of the text between "$" and "*": the exclusive-or of its bytes, as two
// upper-case hexadecimal digits.
std::string nmeaChecksum(std::string_view body);

}  // namespace corvane
