/*
 * Tests how a track file's format is recognised from its first bytes and its file name, and how
 * format choice names are parsed, including "gpsbabel:" followed by a format name. Recognition
 * looks at the content first and falls back to the file extension only when the content settles
 * nothing; an unrecognised file yields an empty optional.
 */
#include "import/track_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

struct RecogniseCase {
    std::string name;
    std::string head;
    std::string file;
    // Holds no value when neither the head nor the name identifies a format.
    std::optional<TrackFormat> format;
};

class RecogniseTest : public ::testing::TestWithParam<RecogniseCase> {};

TEST_P(RecogniseTest, ContentFirstThenExtension) {
    const auto& [name, head, file, format] = GetParam();
    EXPECT_EQ(recogniseTrackFormat(head, file), format);
}

// Content wins over the name, as in a GPX head in a .kml file. The KML case has its root behind a
// byte order mark, a declaration and a comment holding "<gpx>", and uses a prefix. The archive
// case starts with the ZIP signature. NMEA may start after a blank line. Extensions match without
// regard to case, an empty head falls back to the name, and an unknown head without a known
// extension gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Heads, RecogniseTest,
    ::testing::Values(
        RecogniseCase{"GpxNamedKml", "<?xml version='1.0'?>\n<gpx version='1.1'>", "a.kml",
                      TrackFormat::Gpx},
        RecogniseCase{"KmlAfterCommentAndBom",
                      "\xEF\xBB\xBF<?xml version='1.0'?><!-- <gpx> --><kml:kml xmlns:kml='x'>",
                      "a.gpx", TrackFormat::Kml},
        RecogniseCase{"KmzArchive", std::string("PK\x03\x04", 4) + "rest", "a.bin",
                      TrackFormat::Kmz},
        RecogniseCase{"Nmea", "\r\n$GPGGA,120000,4807.038,N", "track.log", TrackFormat::Nmea},
        RecogniseCase{"NmeaProprietary", "$PMTK001,604,3*32", "x", TrackFormat::Nmea},
        RecogniseCase{"NavLog", "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,",
                      "a.csv", TrackFormat::Nav},
        RecogniseCase{"Unicsv", "No,Latitude,Longitude,Date\n1,2,3,4", "export.txt",
                      TrackFormat::Unicsv},
        RecogniseCase{"UnicsvTabs", "lat\tlon\n", "x", TrackFormat::Unicsv},
        RecogniseCase{"UnknownXmlByExtension", "<foo/>", "a.GPX", TrackFormat::Gpx},
        RecogniseCase{"EmptyNav", "", "gps_log.nav", TrackFormat::Nav},
        RecogniseCase{"NmeaByExtension", "garbage", "a.nmea", TrackFormat::Nmea},
        RecogniseCase{"CsvByExtension", "a,b\n", "a.csv", TrackFormat::Unicsv},
        RecogniseCase{"Unknown", "IGC file", "flight.igc", std::nullopt},
        RecogniseCase{"NoExtension", "hello", "README", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(TrackFormatChoiceTest, ReadsTheBatchToolsNames) {
    // Names are read without regard to case, as "GPX" shows.
    EXPECT_EQ(parseTrackFormatChoice("auto").format, TrackFormat::Auto);
    EXPECT_EQ(parseTrackFormatChoice("GPX").format, TrackFormat::Gpx);
    EXPECT_EQ(parseTrackFormatChoice("unicsv").format, TrackFormat::Unicsv);
    // The "gpsbabel:" prefix is matched without regard to case, but the format name after it is
    // kept as written.
    EXPECT_EQ(parseTrackFormatChoice("gpsbabel:igc"), TrackFormatChoice::gpsbabel("igc"));
    EXPECT_EQ(parseTrackFormatChoice("GPSBABEL:garmin_fit"),
              TrackFormatChoice::gpsbabel("garmin_fit"));
    // Rejected are an empty or unknown name, a bare or empty gpsbabel choice, and a gpsbabel name
    // holding a comma, a leading dash or a blank.
    for (const char* bad : {"", "gpx1", "gpsbabel:", "gpsbabel:csv,style=/etc/passwd",
                            "gpsbabel:-o", "gpsbabel:a b", "gpsbabel"}) {
        EXPECT_THROW(parseTrackFormatChoice(bad), std::invalid_argument) << bad;
    }
}

TEST(TrackFormatChoiceTest, NamesEveryFormat) {
    for (const TrackFormat format :
         {TrackFormat::Auto, TrackFormat::Nav, TrackFormat::Gpx, TrackFormat::Nmea,
          TrackFormat::Kml, TrackFormat::Kmz, TrackFormat::Unicsv}) {
        // Every plain format's name parses back to that format.
        EXPECT_EQ(parseTrackFormatChoice(trackFormatName(format)).format, format);
    }
    // Gpsbabel is left out of the loop because its bare name is rejected by the parser above.
    EXPECT_EQ(trackFormatName(TrackFormat::Gpsbabel), "gpsbabel");
}

}  // namespace
}  // namespace corvane
