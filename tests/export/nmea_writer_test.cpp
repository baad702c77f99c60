/*
 * Checks the NMEA writer sentence by sentence. sentencesOf sets one fix on a TNMEA, writes and
 * saves it, and splits the output into its $GPRMC, $GPGGA and $GPGSA lines. fieldsOf drops the
 * checksum and splits a sentence on commas. The Fix defaults give the worked example, and each
 * test changes one value.
 */
#include "export/nmea_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Every line must end in CR LF; the check after the loop fails when text follows the last one.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return out;
}

struct Fix {
    std::string latitude = "22.54321";
    std::string longitude = "113.954321";
    std::string speed = "12.5";
    CivilTime time{2008, 3, 15, 12, 34, 56};
};

std::vector<std::string> sentencesOf(const Fix& fix) {
    std::ostringstream out;
    TNMEA nmea(out);
    nmea.setLongitude(fix.longitude);
    nmea.setLatitude(fix.latitude);
    nmea.Altitude = "45";
    nmea.setGPSDateTime(DateTime::fromCivil(fix.time));
    nmea.setSpeed(fix.speed);
    nmea.NS = "N";
    nmea.WE = "E";
    nmea.WriteSentences();
    nmea.Save();
    return lines(out.str());
}

std::vector<std::string> fieldsOf(const std::string& sentence) {
    std::vector<std::string> fields;
    // Fields count the tag as 0. In $GPRMC, 1 is the time, 3 and 5 are the latitude and longitude,
    // 7 is the speed and 9 is the date. In $GPGGA, 1 is the time and 2 and 4 are the coordinates.
    std::stringstream in(sentence.substr(0, sentence.find('*')));
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    return fields;
}

TEST(NmeaWriterTest, WritesTheWorkedExample) {
    // 22.54321 degrees is 22 degrees and 0.54321 × 60 = 32.5926 minutes, written 2232.5926; 12.5
    // km/h ÷ 1.852 = 6.74946 knots.
    EXPECT_EQ(sentencesOf(Fix{}),
              (std::vector<std::string>{
                  "$GPRMC,123456,A,2232.5926,N,11357.25926,E,6.74946,0.000000,150308,,*19",
                  "$GPGGA,123456,2232.5926,N,11357.25926,E,1,00,0.0,45,M,0.0,M,,*68",
                  "$GPGSA,A,3,,,,,,,,,,,,,0.0,0.0,0.0*32",
              }));
}

TEST(NmeaWriterTest, ChecksumsMatchTheirSentences) {
    Fix fix;
    fix.latitude = "33.86";
    fix.speed = "0";
    for (const std::string& sentence : sentencesOf(fix)) {
        const std::size_t star = sentence.find('*');
        // Exactly two hex digits follow the star, and they check the text between the $ and the
        // star.
        ASSERT_EQ(star + 3, sentence.size()) << sentence;
        EXPECT_EQ(sentence.substr(star + 1), nmeaChecksum(sentence.substr(1, star - 1)));
    }
    EXPECT_EQ(nmeaChecksum("GPGSA,A,3,,,,,,,,,,,,,0.0,0.0,0.0"), "32");
    EXPECT_EQ(nmeaChecksum("\x0A"), "0A");
}

// Latitude pads its degrees to two digits and longitude to three; minutes keep only the decimals
// they need, and text that is not a number gives a bare 0.
TEST(NmeaWriterTest, PacksDegreesAndMinutes) {
    const struct {
        std::string_view value;
        std::string_view latitude;
        std::string_view longitude;
    } cases[] = {
        {"22.54321", "2232.5926", "02232.5926"},
        {"113.954321", "11357.25926", "11357.25926"},
        {"22.5", "2230", "02230"},
        {"22.0", "2200", "02200"},
        {"5.25", "0515", "00515"},
        {"0.1", "0006", "00006"},
        {"0", "0000", "00000"},
        {"1E-6", "0000.00006", "00000.00006"},
        {"10.99999999999", "1100", "01100"},  // minutes round to 60 and carry
        {"north", "0", "0"},
        {"", "0", "0"},
    };
    for (const auto& c : cases) {
        Fix fix;
        fix.latitude = c.value;
        fix.longitude = c.value;
        const auto rmc = fieldsOf(sentencesOf(fix)[0]);
        const auto gga = fieldsOf(sentencesOf(fix)[1]);
        EXPECT_EQ(rmc[3], c.latitude) << c.value;
        EXPECT_EQ(rmc[5], c.longitude) << c.value;
        EXPECT_EQ(gga[2], c.latitude) << c.value;
        EXPECT_EQ(gga[4], c.longitude) << c.value;
    }
}

// 1.852 km/h is one knot, and an empty or non-numeric speed writes 0.
TEST(NmeaWriterTest, WritesSpeedInKnots) {
    const struct {
        std::string_view kmh;
        std::string_view knots;
    } cases[] = {{"12.5", "6.74946"}, {"0", "0"},     {"", "0"},
                 {"fast", "0"},       {"1.852", "1"}, {"0.000001", "0.000001"}};
    for (const auto& c : cases) {
        Fix fix;
        fix.speed = c.kmh;
        EXPECT_EQ(fieldsOf(sentencesOf(fix)[0])[7], c.knots) << c.kmh;
    }
}

// The date keeps only the year's last two digits, so 2108 writes 08 just as 2008 does.
TEST(NmeaWriterTest, WritesTimeAndTwoDigitYears) {
    const struct {
        CivilTime time;
        std::string_view hhmmss;
        std::string_view ddmmyy;
    } cases[] = {
        {{2000, 1, 1, 0, 0, 0}, "000000", "010100"},
        {{2015, 12, 31, 23, 59, 59}, "235959", "311215"},
        {{1999, 7, 4, 12, 4, 5}, "120405", "040799"},
        {{2108, 3, 15, 1, 2, 3}, "010203", "150308"},
    };
    for (const auto& c : cases) {
        Fix fix;
        fix.time = c.time;
        const auto rmc = fieldsOf(sentencesOf(fix)[0]);
        EXPECT_EQ(rmc[1], c.hhmmss);
        EXPECT_EQ(rmc[9], c.ddmmyy);
        EXPECT_EQ(fieldsOf(sentencesOf(fix)[1])[1], c.hhmmss);
    }
}

// Text that does not parse leaves the previous degree values in place.
TEST(NmeaWriterTest, KeepsTheDegreePartsOfTheLastParsedCoordinate) {
    std::ostringstream out;
    TNMEA nmea(out);
    nmea.setLatitude("22.54321");
    EXPECT_EQ(nmea.LatitudeDegree, 22);
    EXPECT_EQ(nmea.LatitudeMinutes, 32);
    EXPECT_DOUBLE_EQ(nmea.LatitudeSeconds, 35.56);
    nmea.setLatitude("not a number");
    EXPECT_EQ(nmea.LatitudeDegree, 22);
    nmea.setLongitude("113.954321");
    EXPECT_EQ(nmea.LongitudeDegree, 113);
    EXPECT_EQ(nmea.LongitudeMinutes, 57);
}

}  // namespace
}  // namespace corvane
