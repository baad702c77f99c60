/*
 * Builds one block of four fixed NMEA sentences. Each is framed by '$', then an asterisk and the
 * XOR checksum of its body in two upper-case hex digits, then CRLF.
 */
#include "nmea_babble.h"

#include <cstdio>
#include <string_view>

namespace corvane::device::sim {

namespace {

// "$BODY*HH\r\n", HH being the XOR of the body's characters.
void appendSentence(Bytes& out, std::string_view body) {
    std::uint8_t checksum = 0;
    for (const char c : body) {
        checksum ^= static_cast<std::uint8_t>(c);
    }
    char tail[8];
    // "*HH\r\n" takes five characters plus the terminating NUL, which fits the eight bytes.
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
    out.push_back('$');
    out.insert(out.end(), body.begin(), body.end());
    // The string_view length stops at the NUL, so the NUL itself is not appended.
    out.insert(out.end(), tail, tail + std::string_view(tail).size());
}

}  // namespace

Bytes nmeaSentences() {
    Bytes out;
    appendSentence(out, "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    appendSentence(out, "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1");
    appendSentence(out, "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    appendSentence(out, "GPVTG,084.4,T,,M,022.4,N,041.5,K");
    return out;
}

}  // namespace corvane::device::sim
