/*
 * TKML gathers one coordinate tuple per added point and writes them all as a single path placemark
 * once the point marked LastRecord arrives.
 */
#include "export/kml_writer.h"

#include "export/kml_document.h"

#include "tracklog/value_text.h"

namespace corvane {

// A minus only for a value that parses as nonzero: ("12.5", W) gives -12.5, while "0" or
// unparsable text stays unsigned.
void appendSignedDegrees(std::string& out, std::string_view unsignedText, bool negative) {
    if (negative && parseLogFloat(unsignedText).value_or(0) != 0) {
        out.push_back('-');
    }
    out.append(unsignedText);
}

TKML::TKML(std::ostream& out, std::string_view documentName) : xml_(out) {
    openKmlDocument(xml_, documentName);
    writeLineStyleAndOpenTracks(xml_);
}

void TKML::AddPoint() {
    appendSignedDegrees(coordinates_, Longitude, WE == "W");
    coordinates_.push_back(',');
    appendSignedDegrees(coordinates_, Latitude, NS == "S");
    coordinates_.push_back(',');
    coordinates_.append(Altitude);
    // CR separates the tuples in the coordinates text.
    coordinates_.push_back('\r');
    if (!LastRecord) {
        return;
    }
    // Nothing but the header reaches the stream before this point.
    writePathPlacemark(xml_, coordinates_);
    xml_.passOnIfFull();
}

void TKML::Save() {
    xml_.finish();
}

}  // namespace corvane
