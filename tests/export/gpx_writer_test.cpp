/*
 * Checks the GPX track writer byte for byte. A TGPX is built on an output stream and a track name,
 * and its public trk fields hold one point at a time. AddTrackPoint records that point, and Save
 * writes the whole document with CRLF line ends. The tests show that points go into one trkseg, an
 * empty segment becomes a self-closing tag, empty elevation and time are left out, and a point
 * missing latitude or longitude is dropped.
 */
#include "export/gpx_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane {
namespace {

// Everything Save writes before the segment, ending with the name element; every test but the
// escaping one passes this name.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<gpx version=\"1.1\" creator=\"Corvane\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
    "http://www.topografix.com/GPX/1/1/gpx.xsd "
    "http://www.topografix.com/GPX/gpx_overlay/0/3 "
    "http://www.topografix.com/GPX/gpx_overlay/0/3/gpx_overlay.xsd "
    "http://www.topografix.com/GPX/gpx_modified/0/1 "
    "http://www.topografix.com/GPX/gpx_modified/0/1/gpx_modified.xsd\">\r\n"
    "  <trk>\r\n"
    "    <name>Track0315_1234</name>\r\n";

// Fills every field the tests use; a test changes one field after this call to vary a single
// point.
void setExamplePoint(TGPX& gpx) {
    gpx.trkTime = "2008-03-15T12:34:56Z";
    gpx.trkLatitude = "22.54321";
    gpx.trkLongitude = "113.954321";
    gpx.trkAltitude = "45";
    gpx.trkSpeed = "12.5";
    gpx.trkDesc = "lat.=22.54321, lon.=113.954321, Alt.=45m. Speed=12.5m/h.";
}

// The documented example, with version 1.1 and without the speed element the GPX 1.1 schema lacks.
TEST(GpxWriterTest, WritesTheWorkedExample) {
    std::ostringstream out;
    TGPX gpx(out, "Track0315_1234");
    setExamplePoint(gpx);
    gpx.AddTrackPoint();
    gpx.Save();
    // Speed is set to 12.5, but the expected point holds only ele, time and desc, in that order.
    EXPECT_EQ(
        out.str(),
        std::string(kHeader) +
            "    <trkseg>\r\n"
            "      <trkpt lat=\"22.54321\" lon=\"113.954321\">\r\n"
            "        <ele>45</ele>\r\n"
            "        <time>2008-03-15T12:34:56Z</time>\r\n"
            "        <desc>lat.=22.54321, lon.=113.954321, Alt.=45m. Speed=12.5m/h.</desc>\r\n"
            "      </trkpt>\r\n"
            "    </trkseg>\r\n"
            "  </trk>\r\n"
            "</gpx>\r\n");
}

TEST(GpxWriterTest, WritesAnEmptySegmentAsAnEmptyElementTag) {
    std::ostringstream out;
    TGPX gpx(out, "Track0315_1234");
    gpx.Save();
    EXPECT_EQ(out.str(), std::string(kHeader) + "    <trkseg/>\r\n  </trk>\r\n</gpx>\r\n");
}

TEST(GpxWriterTest, EscapesTextsAndLeavesOutEmptyTypedValues) {
    std::ostringstream out;
    TGPX gpx(out, "A&B");
    setExamplePoint(gpx);
    gpx.trkAltitude = "";
    gpx.trkTime = "";
    gpx.trkDesc = "x & <y>";
    // The first point keeps only its escaped description; the second clears desc to show that an
    // empty description is still written as an empty element, unlike ele and time.
    gpx.AddTrackPoint();
    gpx.trkDesc = "";
    gpx.AddTrackPoint();
    gpx.Save();
    const std::string text = out.str();
    EXPECT_NE(text.find("<name>A&amp;B</name>"), std::string::npos);
    EXPECT_NE(text.find("      <trkpt lat=\"22.54321\" lon=\"113.954321\">\r\n"
                        "        <desc>x &amp; &lt;y&gt;</desc>\r\n"
                        "      </trkpt>\r\n"
                        "      <trkpt lat=\"22.54321\" lon=\"113.954321\">\r\n"
                        "        <desc/>\r\n"
                        "      </trkpt>\r\n"),
              std::string::npos)
        << text;
}

TEST(GpxWriterTest, LeavesOutAPointWithoutLatitudeOrLongitude) {
    std::ostringstream out;
    TGPX gpx(out, "Track0315_1234");
    setExamplePoint(gpx);
    gpx.trkLatitude = "";
    gpx.AddTrackPoint();
    // Refilled because the first point left trkLatitude empty; each point then lacks one
    // coordinate, so both are dropped.
    setExamplePoint(gpx);
    gpx.trkLongitude = "";
    gpx.AddTrackPoint();
    gpx.Save();
    EXPECT_EQ(out.str(), std::string(kHeader) + "    <trkseg/>\r\n  </trk>\r\n</gpx>\r\n");
}

}  // namespace
}  // namespace corvane
