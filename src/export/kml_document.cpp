/*
 * Writes the KML pieces that documents share, through an XmlWriter: openKmlDocument opens the root
 * and Document, writeLineStyleAndOpenTracks then adds the line style and leaves the Tracks folder
 * open, and writePathPlacemark adds the path inside whatever folder is open.
 */
#include "export/kml_document.h"

namespace corvane {

void openKmlDocument(XmlWriter& xml, std::string_view name) {
    xml.open("kml");
    xml.open("Document");
    // Must come right after opening Document, since the writer takes an element's attributes
    // before its text and children.
    xml.attribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    xml.element("name", name);
    xml.element("visibility", "1");
}

void writeLineStyleAndOpenTracks(XmlWriter& xml) {
    xml.open("Style");
    xml.attribute("id", "lineStyle");
    xml.open("LineStyle");
    xml.element("colorMode", "random");
    xml.element("width", "4");
    // These two closes end LineStyle and Style, so the Tracks folder becomes a sibling of Style.
    xml.close();
    xml.close();
    xml.open("Folder");
    xml.element("name", "Tracks");
    xml.element("visibility", "1");
}

void writePathPlacemark(XmlWriter& xml, std::string_view coordinates) {
    xml.open("Placemark");
    xml.element("styleUrl", "#lineStyle");
    xml.element("name", "Path");
    xml.open("MultiGeometry");
    xml.open("LineString");
    xml.element("coordinates", coordinates);
    xml.close();
    xml.close();
    xml.close();
}

}  // namespace corvane
