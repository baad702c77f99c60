#include "export/kml_writer.h"

#include "tracklog/value_text.h"

namespace corvane {

namespace {
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
}  // namespace

void appendSignedDegrees(std::string& out, std::string_view unsignedText, bool negative) {
    if (negative && parseLogFloat(unsignedText).value_or(0) != 0) {
        out.push_back('-');
    }
    out.append(unsignedText);
}

TKML::TKML(std::ostream& out, std::string_view documentName) : xml_(out) {
    xml_.open("kml");
    xml_.open("Document");
    xml_.attribute("xmlns:xlink", kXlinkNamespace);
    xml_.element("name", documentName);
    xml_.element("visibility", "1");
    xml_.open("Style");
    xml_.attribute("id", "lineStyle");
    xml_.open("LineStyle");
    xml_.element("colorMode", "random");
    xml_.element("width", "4");
    xml_.close();
    xml_.close();
    xml_.open("Folder");
    xml_.element("name", "Tracks");
    xml_.element("visibility", "1");
}

void TKML::AddPoint() {
    appendSignedDegrees(coordinates_, Longitude, WE == "W");
    coordinates_.push_back(',');
    appendSignedDegrees(coordinates_, Latitude, NS == "S");
    coordinates_.push_back(',');
    coordinates_.append(Altitude);
    coordinates_.push_back('\r');
    if (!LastRecord) {
        return;
    }
    xml_.open("Placemark");
    xml_.element("styleUrl", "#lineStyle");
    xml_.element("name", "Path");
    xml_.open("MultiGeometry");
    xml_.open("LineString");
    xml_.element("coordinates", coordinates_);
    xml_.close();
    xml_.close();
    xml_.close();
    xml_.passOnIfFull();
}

void TKML::Save() {
    xml_.finish();
}

}  // namespace corvane
