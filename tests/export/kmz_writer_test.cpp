/*
 * Checks the KMZ writer's whole output against text built here: kHead, one placemark per point,
 * the path placemark and kTail. The document helper feeds each fix through the writer's public
 * fields and AddPoint, numbering SeqNo from 1 and setting Stop on the last fix, then calls Save.
 * Only the longitude and the photo name vary, so each expected time and name follows from the
 * fix's position. The last test shows the call order AddPoint refuses.
 */
#include "export/kmz_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane {
namespace {

// The document name is the name given to the writer with .kmz added, and the innermost folder is
// named by StartName. The StyleMap's icon lines end in a bare CR, which the comparison checks byte
// for byte.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<kml>\r\n"
    "  <Document xmlns:xlink=\"http://www.w3.org/1999/xlink\">\r\n"
    "    <name>Corvane.kmz</name>\r\n"
    "    <visibility>1</visibility>\r\n"
    "    <StyleMap id=\"track\">\r"
    "<icon xlink:href=\"root://icons/bitmap-4.png?x=128&amp;y=0&amp;w=32&amp;h=32\">\r"
    "  root://icons/bitmap-4.png?x=128&amp;y=0&amp;w=32&amp;h=32\r"
    "</icon>\r\r\n"
    "      <Pair>\r\n"
    "        <key>normal</key>\r\n"
    "        <styleUrl>#SpeedStamp0</styleUrl>\r\n"
    "      </Pair>\r\n"
    "      <Pair>\r\n"
    "        <key>highlight</key>\r\n"
    "        <styleUrl>#SpeedStamp1</styleUrl>\r\n"
    "      </Pair>\r\n"
    "    </StyleMap>\r\n"
    "    <Style id=\"SpeedStamp0\">\r\n"
    "      <IconStyle>\r\n"
    "        <Icon>\r\n"
    "          <href>http://maps.google.com/mapfiles/kml/pal4/icon15.png</href>\r\n"
    "        </Icon>\r\n"
    "      </IconStyle>\r\n"
    "      <LabelStyle>\r\n"
    "        <scale>0</scale>\r\n"
    "      </LabelStyle>\r\n"
    "    </Style>\r\n"
    "    <Style id=\"SpeedStamp1\">\r\n"
    "      <IconStyle>\r\n"
    "        <Icon>\r\n"
    "          <href>http://maps.google.com/mapfiles/kml/pal4/icon15.png</href>\r\n"
    "        </Icon>\r\n"
    "      </IconStyle>\r\n"
    "      <LabelStyle/>\r\n"
    "    </Style>\r\n"
    "    <Style id=\"lineStyle\">\r\n"
    "      <LineStyle>\r\n"
    "        <colorMode>random</colorMode>\r\n"
    "        <width>4</width>\r\n"
    "      </LineStyle>\r\n"
    "    </Style>\r\n"
    "    <Folder>\r\n"
    "      <name>Tracks</name>\r\n"
    "      <visibility>1</visibility>\r\n"
    "      <Folder>\r\n"
    "        <visibility>1</visibility>\r\n"
    "        <name>2008/03/15 12:34:56</name>\r\n"
    "        <Folder>\r\n"
    "          <visibility>1</visibility>\r\n"
    "          <name>Points</name>\r\n";

// Closes the StartName and Tracks folders, the document and the kml element.
constexpr std::string_view kTail =
    "      </Folder>\r\n"
    "    </Folder>\r\n"
    "  </Document>\r\n"
    "</kml>\r\n";

// A placemark as the document shows it; visibility only for middle fixes, the icon by kind.
std::string placemark(std::string_view name, std::string_view visibility, std::string_view icon,
                      std::string_view coordinates, std::string_view time,
                      std::string_view description = "") {
    // An empty visibility or description drops its whole line, so the Start and Stop placemarks,
    // given no visibility, have no visibility element.
    std::string text = "            <name>" + std::string(name) + "</name>\r\n";
    if (!visibility.empty()) {
        text += "            <visibility>" + std::string(visibility) + "</visibility>\r\n";
    }
    if (!description.empty()) {
        text += "            <description>" + std::string(description) + "</description>\r\n";
    }
    return "          <Placemark>\r\n" + text +
           "            <Style>\r\n"
           "              <IconStyle>\r\n"
           "                <Icon>\r\n" +
           std::string(icon) +
           "                </Icon>\r\n"
           "              </IconStyle>\r\n"
           "            </Style>\r\n"
           "            <styleUrl>#track</styleUrl>\r\n"
           "            <Point>\r\n"
           "              <extrude>1</extrude>\r\n"
           "              <coordinates>" +
           std::string(coordinates) +
           "</coordinates>\r\n"
           "            </Point>\r\n"
           "            <TimeInstant>\r\n"
           "              <timePosition>" +
           std::string(time) +
           "</timePosition>\r\n"
           "            </TimeInstant>\r\n"
           "          </Placemark>\r\n";
}

// A 32 by 32 cut of one palette image at offsets x and y, kept as text so it compares verbatim.
std::string paletteIcon(std::string_view x, std::string_view y) {
    return "                  <href>root://icons/palette-2.png</href>\r\n"
           "                  <x>" +
           std::string(x) + "</x>\r\n                  <y>" + std::string(y) +
           "</y>\r\n"
           "                  <w>32</w>\r\n"
           "                  <h>32</h>\r\n";
}
const std::string kEndIcon = paletteIcon("160", "224");
const std::string kMiddleIcon = paletteIcon("224", "192");
// Photo fixes show this icon in place of the palette one, at either end too.
const std::string kCameraIcon =
    "                  <href>http://maps.google.com/mapfiles/kml/shapes/camera.png</href>\r\n";

// Closes the Points folder, then draws the line through all points; each point in the coordinates
// text is longitude,latitude,altitude ended by a bare CR.
std::string path(std::string_view coordinates) {
    return "        </Folder>\r\n"
           "        <Placemark>\r\n"
           "          <styleUrl>#lineStyle</styleUrl>\r\n"
           "          <name>Path</name>\r\n"
           "          <MultiGeometry>\r\n"
           "            <LineString>\r\n"
           "              <coordinates>" +
           std::string(coordinates) +
           "</coordinates>\r\n"
           "            </LineString>\r\n"
           "          </MultiGeometry>\r\n"
           "        </Placemark>\r\n";
}

// Only what differs between fixes; document sets everything else alike for each one.
struct Fix {
    std::string longitude;
    std::string picName;
};

std::string document(std::initializer_list<Fix> fixes) {
    std::ostringstream out;
    TKMZ kmz(out, "Corvane");
    int seqNo = 0;
    for (const Fix& fix : fixes) {
        // SeqNo counts from 1, and Stop is true only on the last fix, so a single fix is both
        // first and last.
        kmz.SeqNo = std::to_string(++seqNo);
        kmz.Stop = seqNo == static_cast<int>(fixes.size());
        kmz.Longitude = fix.longitude;
        kmz.Latitude = "22.5";
        kmz.Altitude = "45";
        kmz.StartName = "2008/03/15 12:34:56";
        // Seconds run 56, 57, 58 for SeqNo 1, 2, 3, matching the expected names and timePositions.
        kmz.Name = "2008/03/15 12:34:5" + std::to_string(5 + seqNo) + " Altitude: 45 Speed: 12";
        kmz.TimeStamp = "2008-03-15T04:34:5" + std::to_string(5 + seqNo) + "Z";
        kmz.PicName = fix.picName;
        kmz.withPic = !fix.picName.empty();
        kmz.AddPoint();
    }
    kmz.Save();
    return out.str();
}

// The ends are named Start and Stop, with the end icon and no visibility line; the middle fix
// keeps its Name, gets visibility 0 and the middle icon, and the path lists the three points in
// order.
TEST(KmzWriterTest, WritesThreeFixesWithoutPhotos) {
    EXPECT_EQ(document({{"113.1", ""}, {"113.2", ""}, {"113.3", ""}}),
              std::string(kHead) +
                  placemark("Start", "", kEndIcon, "113.1,22.5,45", "2008-03-15T04:34:56Z") +
                  placemark("2008/03/15 12:34:57 Altitude: 45 Speed: 12", "0", kMiddleIcon,
                            "113.2,22.5,45", "2008-03-15T04:34:57Z") +
                  placemark("Stop", "", kEndIcon, "113.3,22.5,45", "2008-03-15T04:34:58Z") +
                  path("113.1,22.5,45\r113.2,22.5,45\r113.3,22.5,45\r") + std::string(kTail));
}

// A photo on the middle fix sets its visibility to 1, swaps in the camera icon and adds a CDATA
// balloon showing the picture 400 wide.
TEST(KmzWriterTest, ShowsAPhotoInTheBalloonVerbatim) {
    const std::string balloon =
        "<![CDATA[<br/><table width='400'><tr><td></td></tr><tr><td><img src='IMG_0001.JPG' "
        "width='400'></td></tr></table>]]>";
    EXPECT_EQ(document({{"113.1", ""}, {"113.2", "IMG_0001.JPG"}, {"113.3", ""}}),
              std::string(kHead) +
                  placemark("Start", "", kEndIcon, "113.1,22.5,45", "2008-03-15T04:34:56Z") +
                  placemark("2008/03/15 12:34:57 Altitude: 45 Speed: 12", "1", kCameraIcon,
                            "113.2,22.5,45", "2008-03-15T04:34:57Z", balloon) +
                  placemark("Stop", "", kEndIcon, "113.3,22.5,45", "2008-03-15T04:34:58Z") +
                  path("113.1,22.5,45\r113.2,22.5,45\r113.3,22.5,45\r") + std::string(kTail));
    // Inside the CDATA the picture name goes in as given, with its ampersand and quote unescaped.
    EXPECT_NE(document({{"1", "a&b'c.jpg"}}).find("<img src='a&b'c.jpg' width='400'>"),
              std::string::npos);
}

// One fix yields both a Start and a Stop placemark from the same data, each with the photo, and
// the path repeats its coordinates.
TEST(KmzWriterTest, GivesASingleFixAStartAndAStop) {
    const std::string balloon =
        "<![CDATA[<br/><table width='400'><tr><td></td></tr><tr><td><img src='P.JPG' "
        "width='400'></td></tr></table>]]>";
    EXPECT_EQ(
        document({{"113.1", "P.JPG"}}),
        std::string(kHead) +
            placemark("Start", "", kCameraIcon, "113.1,22.5,45", "2008-03-15T04:34:56Z", balloon) +
            placemark("Stop", "", kCameraIcon, "113.1,22.5,45", "2008-03-15T04:34:56Z", balloon) +
            path("113.1,22.5,45\r113.1,22.5,45\r") + std::string(kTail));
}

// AddPoint throws logic_error for SeqNo 2 when no journey has begun, and for a further point once
// a Stop point has set PathGenerated.
TEST(KmzWriterTest, RefusesPointsOutsideAJourney) {
    std::ostringstream out;
    TKMZ kmz(out, "Corvane");
    kmz.SeqNo = "2";
    EXPECT_THROW(kmz.AddPoint(), std::logic_error);
    kmz.SeqNo = "1";
    kmz.Stop = true;
    kmz.AddPoint();
    EXPECT_TRUE(kmz.PathGenerated);
    kmz.SeqNo = "2";
    EXPECT_THROW(kmz.AddPoint(), std::logic_error);
}

}  // namespace
}  // namespace corvane
