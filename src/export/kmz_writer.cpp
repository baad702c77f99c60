/*
 * Writes the KML document of the track: the constructor emits the styles, and each AddPoint call,
 * driven by the public fields set beforehand, writes one placemark into the current journey's
 * Points folder while collecting its coordinates. A fix with SeqNo "1" opens a journey folder, a
 * fix with Stop set ends it with the path placemark, and Save closes the document. pointsDepth_
 * records the Points folder's depth, and writePlacemark refuses any point written when the writer
 * is not at that depth.
 */
#include "export/kmz_writer.h"

#include "export/kml_document.h"

#include <stdexcept>

namespace corvane {

namespace {

constexpr std::string_view kTrackIcon = "http://maps.google.com/mapfiles/kml/pal4/icon15.png";
constexpr std::string_view kCameraIcon = "http://maps.google.com/mapfiles/kml/shapes/camera.png";
constexpr std::string_view kPalette = "root://icons/palette-2.png";
constexpr std::string_view kStyleMapIcon =
    "\r<icon xlink:href=\"root://icons/bitmap-4.png?x=128&amp;y=0&amp;w=32&amp;h=32\">\r"
    "  root://icons/bitmap-4.png?x=128&amp;y=0&amp;w=32&amp;h=32\r</icon>\r";

void writeTrackIconStyle(XmlWriter& xml) {
    xml.open("IconStyle");
    xml.open("Icon");
    xml.element("href", kTrackIcon);
    xml.close();
    xml.close();
}

}  // namespace

TKMZ::TKMZ(std::ostream& out, std::string_view name) : xml_(out) {
    openKmlDocument(xml_, std::string(name) + ".kmz");

    xml_.open("StyleMap");
    xml_.attribute("id", "track");
    xml_.rawText(kStyleMapIcon);
    for (const auto& [key, style] :
         {std::pair{"normal", "#SpeedStamp0"}, std::pair{"highlight", "#SpeedStamp1"}}) {
        xml_.open("Pair");
        xml_.element("key", key);
        xml_.element("styleUrl", style);
        xml_.close();
    }
    xml_.close();

    xml_.open("Style");
    xml_.attribute("id", "SpeedStamp0");
    writeTrackIconStyle(xml_);
    xml_.open("LabelStyle");
    xml_.element("scale", "0");
    xml_.close();
    xml_.close();

    xml_.open("Style");
    xml_.attribute("id", "SpeedStamp1");
    writeTrackIconStyle(xml_);
    xml_.element("LabelStyle", "");
    xml_.close();

    writeLineStyleAndOpenTracks(xml_);
}

void TKMZ::openJourney() {
    // A new first fix starts a new journey beside the previous one.
    while (journeyOpen_ && xml_.depth() > 3) {
        xml_.close();
    }
    xml_.open("Folder");
    xml_.element("visibility", "1");
    xml_.element("name", StartName);
    xml_.open("Folder");
    xml_.element("visibility", "1");
    xml_.element("name", "Points");
    pointsDepth_ = xml_.depth();
    journeyOpen_ = true;
}

void TKMZ::writeIcon(Kind kind) {
    xml_.open("Style");
    xml_.open("IconStyle");
    xml_.open("Icon");
    if (withPic) {
        xml_.element("href", kCameraIcon);
    } else {
        const bool middle = kind == Kind::Middle;
        xml_.element("href", kPalette);
        // Placemarks without a photo show a 32-pixel cell of the palette image: (224, 192) for
        // middle points, (160, 224) for start and stop.
        xml_.element("x", middle ? "224" : "160");
        xml_.element("y", middle ? "192" : "224");
        xml_.element("w", "32");
        xml_.element("h", "32");
    }
    xml_.close();
    xml_.close();
    xml_.close();
}

void TKMZ::writePlacemark(Kind kind) {
    // Zero means no Points folder is open: either no journey has started or writePath has closed
    // it.
    if (pointsDepth_ == 0 || xml_.depth() != pointsDepth_) {
        throw std::logic_error(journeyOpen_ ? "KMZ document: no point can follow the last one"
                                            : "KMZ document: the first point needs SeqNo 1");
    }
    xml_.open("Placemark");
    xml_.element("name", kind == Kind::Start ? "Start" : kind == Kind::Stop ? "Stop" : Name);
    if (kind == Kind::Middle) {
        // Middle points start hidden unless they carry a photo.
        xml_.element("visibility", withPic ? "1" : "0");
    }
    if (withPic) {
        xml_.open("description");
        xml_.rawText("<![CDATA[<br/><table width='400'><tr><td></td></tr><tr><td><img src='" +
                     PicName + "' width='400'></td></tr></table>]]>");
        xml_.close();
    }
    writeIcon(kind);
    xml_.element("styleUrl", "#track");
    xml_.open("Point");
    xml_.element("extrude", "1");
    xml_.element("coordinates", Longitude + "," + Latitude + "," + Altitude);
    xml_.close();
    xml_.open("TimeInstant");
    xml_.element("timePosition", TimeStamp);
    xml_.close();
    xml_.close();

    // Each point adds "longitude,latitude,altitude" and a carriage return to the text the path
    // placemark is built from.
    path_.append(Longitude).append(",").append(Latitude).append(",").append(Altitude);
    path_.push_back('\r');
    xml_.passOnIfFull();
}

void TKMZ::writePath() {
    // The path follows the "Points" folder inside the journey folder.
    xml_.close();
    // Clearing it makes any later point throw until a new first fix opens another journey.
    pointsDepth_ = 0;
    writePathPlacemark(xml_, path_);
    PathGenerated = true;
}

void TKMZ::AddPoint() {
    const bool first = SeqNo == "1";
    // A single fix that is both first and Stop gets a Start and a Stop placemark and then the
    // path.
    if (first) {
        openJourney();
        writePlacemark(Kind::Start);
    }
    if (!first && !Stop) {
        writePlacemark(Kind::Middle);
    }
    if (Stop) {
        writePlacemark(Kind::Stop);
        if (!PathGenerated) {
            writePath();
        }
    }
}

void TKMZ::Save() {
    xml_.finish();
}

}  // namespace corvane
