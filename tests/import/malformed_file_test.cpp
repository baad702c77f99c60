// Files that cannot be read say so, naming the file and the line where it applies, and give
// nothing: a whole log or an error.
#include <gtest/gtest.h>

#include "import_test_support.h"

namespace corvane {
namespace {

// A case pairs a data file and a forced format with the error text importError should return.
struct MalformedCase {
    std::string file;
    TrackFormat format;  // Auto: recognised
    std::string error;   // after "<path>, " or "<path>: "
};

class MalformedFileTest : public ::testing::TestWithParam<MalformedCase> {};

// Setting only options.format.format leaves the rest of the choice at its default.
TEST_P(MalformedFileTest, SaysWhatIsWrongAndWhere) {
    const auto& [file, format, error] = GetParam();
    ImportOptions options;
    options.format.format = format;
    EXPECT_EQ(test::importError(file, options), error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedFileTest,
    ::testing::Values(
        MalformedCase{"gpx_truncated.gpx", TrackFormat::Auto,
                      "line 5: the XML is not well-formed: no element found (the file ends in "
                      "the middle of its XML: is it cut short?)"},
        MalformedCase{"gpx_bad_time.gpx", TrackFormat::Auto,
                      "line 5: the time \"yesterday\" is not a date and time"},
        MalformedCase{"gpx_bad_latitude.gpx", TrackFormat::Auto,
                      "line 5: latitude 91 and longitude 2 lie outside the globe"},
        MalformedCase{"gpx_missing_longitude.gpx", TrackFormat::Auto,
                      "line 5: a trkpt without its lon attribute"},
        MalformedCase{"kml_tracks.kml", TrackFormat::Gpx,
                      "line 2: the document is a <kml>, not a GPX file"},
        MalformedCase{"kml_unpaired_track.kml", TrackFormat::Auto,
                      "line 7: a gx:Track with 1 when and 2 gx:coord elements: each position "
                      "needs its time"},
        MalformedCase{"kml_bad_coordinates.kml", TrackFormat::Auto,
                      "line 5: the position \"10.001;50.001\" is not longitude, latitude and "
                      "altitude"},
        MalformedCase{"gpx10_speed.gpx", TrackFormat::Kml,
                      "line 2: the document is a <gpx>, not a KML file"},
        MalformedCase{"nmea_no_date.nmea", TrackFormat::Auto,
                      "2 fixes have no date: no RMC sentence gives one"},
        MalformedCase{"unicsv_no_position_columns.csv", TrackFormat::Auto,
                      "line 1: the header names no latitude and longitude columns, as a CSV "
                      "track's must"},
        MalformedCase{"gpx10_speed.gpx", TrackFormat::Unicsv,
                      "line 1: the header names no latitude and longitude columns, as a CSV "
                      "track's must"}));

}  // namespace
}  // namespace corvane
