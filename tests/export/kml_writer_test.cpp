/*
 * Checks the KML path writer byte for byte through a helper that builds a whole document. TKML
 * takes a stream and a name, each point is set through its public fields and AddPoint, and Save
 * closes the document. All coordinates go into one LineString, each written as
 * longitude,latitude,altitude followed by a bare CR. The Placemark holding them appears only when
 * a point was added with LastRecord set.
 */
#include "export/kml_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane {
namespace {

// One point's text as the writer takes it; ew and ns default to E and N, so points stay unsigned
// unless a test says otherwise.
struct Point {
    std::string_view longitude, latitude, altitude, ew = "E", ns = "N";
};

std::string document(std::string_view name, std::initializer_list<Point> points,
                     bool markLast = true) {
    std::ostringstream out;
    TKML kml(out, name);
    std::size_t added = 0;
    for (const Point& point : points) {
        // With markLast, only the final point is flagged: added counts the points so far, so with
        // three points this is true only on the third.
        kml.LastRecord = markLast && ++added == points.size();
        kml.Longitude = point.longitude;
        kml.Latitude = point.latitude;
        kml.Altitude = point.altitude;
        // Time and speed are set on every point only so that a test can show that neither reaches
        // the output.
        kml.GPSDateTime = DateTime::fromCivil({2008, 3, 15, 12, 34, 56});
        kml.Speed = "98.76";
        kml.WE = point.ew;
        kml.NS = point.ns;
        kml.AddPoint();
    }
    kml.Save();
    return out.str();
}

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<kml>\r\n"
    "  <Document xmlns:xlink=\"http://www.w3.org/1999/xlink\">\r\n";
constexpr std::string_view kStyleAndFolder =
    "    <visibility>1</visibility>\r\n"
    "    <Style id=\"lineStyle\">\r\n"
    "      <LineStyle>\r\n"
    "        <colorMode>random</colorMode>\r\n"
    "        <width>4</width>\r\n"
    "      </LineStyle>\r\n"
    "    </Style>\r\n"
    "    <Folder>\r\n"
    "      <name>Tracks</name>\r\n"
    "      <visibility>1</visibility>\r\n";

TEST(KmlWriterTest, WritesTheWorkedExample) {
    EXPECT_EQ(document("C:\\data\\trip", {{"113.95", "22.54", "45"}, {"113.96", "22.55", "46"}}),
              std::string(kHead) + "    <name>C:\\data\\trip</name>\r\n" +
                  std::string(kStyleAndFolder) +
                  "      <Placemark>\r\n"
                  "        <styleUrl>#lineStyle</styleUrl>\r\n"
                  "        <name>Path</name>\r\n"
                  "        <MultiGeometry>\r\n"
                  "          <LineString>\r\n"
                  "            <coordinates>113.95,22.54,45\r113.96,22.55,46\r</coordinates>\r\n"
                  "          </LineString>\r\n"
                  "        </MultiGeometry>\r\n"
                  "      </Placemark>\r\n"
                  "    </Folder>\r\n"
                  "  </Document>\r\n"
                  "</kml>\r\n");
}

TEST(KmlWriterTest, SignsSouthAndWestButNotZero) {
    const std::string text = document(
        "t",
        {{"151.2", "33.86", "5", "W", "S"}, {"0", "0", "", "W", "S"}, {"1", "2", "3", "w", "s"}});
    // Only uppercase W and S negate: the third point, marked w and s, stays 1,2,3. Zero is written
    // as 0 rather than -0, and an empty altitude leaves the third field empty.
    EXPECT_NE(text.find("<coordinates>-151.2,-33.86,5\r0,0,\r1,2,3\r</coordinates>"),
              std::string::npos)
        << text;
}

TEST(KmlWriterTest, EscapesTheNameAndWritesNeitherTimeNorSpeed) {
    const std::string text = document("Tom & Jerry's", {{"113.95", "22.54", "45"}});
    EXPECT_NE(text.find("<name>Tom &amp; Jerry&apos;s</name>"), std::string::npos);
    EXPECT_NE(text.find("<coordinates>113.95,22.54,45\r</coordinates>"), std::string::npos);
    EXPECT_EQ(text.find("98.76"), std::string::npos);
    EXPECT_EQ(text.find("2008"), std::string::npos);
}

TEST(KmlWriterTest, WritesNoPathWithoutALastRecord) {
    // The point is still added, but with no LastRecord neither a Placemark nor coordinates appear,
    // only the folder's start and end.
    EXPECT_EQ(document("t", {{"113.95", "22.54", "45"}}, false),
              std::string(kHead) + "    <name>t</name>\r\n" + std::string(kStyleAndFolder) +
                  "    </Folder>\r\n  </Document>\r\n</kml>\r\n");
}

}  // namespace
}  // namespace corvane
