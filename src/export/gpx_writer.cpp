#include "export/gpx_writer.h"

namespace corvane {

namespace {
constexpr std::string_view kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr std::string_view kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kSchemaLocations =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd "
    "http://www.topografix.com/GPX/gpx_overlay/0/3 "
    "http://www.topografix.com/GPX/gpx_overlay/0/3/gpx_overlay.xsd "
    "http://www.topografix.com/GPX/gpx_modified/0/1 "
    "http://www.topografix.com/GPX/gpx_modified/0/1/gpx_modified.xsd";

constexpr std::string_view kTrackSegmentPath[] = {"gpx", "trk", "trkseg"};
}  // namespace

TGPX::TGPX(std::ostream& out, PointsOnly) : xml_(out, kTrackSegmentPath), pointsOnly_(true) {}

TGPX::TGPX(std::ostream& out, std::string_view trackName) : xml_(out) {
    xml_.open("gpx");
    xml_.attribute("version", "1.1");
    xml_.attribute("creator", "Corvane");
    xml_.attribute("xmlns:xsi", kSchemaInstanceNamespace);
    xml_.attribute("xmlns", kGpxNamespace);
    xml_.attribute("xsi:schemaLocation", kSchemaLocations);
    xml_.open("trk");
    xml_.element("name", trackName);
    xml_.open("trkseg");
}

void TGPX::AddTrackPoint() {
    // The schema requires both coordinates: a point without one says nothing a reader could use.
    if (trkLatitude.empty() || trkLongitude.empty()) {
        return;
    }
    xml_.open("trkpt");
    xml_.attribute("lat", trkLatitude);
    xml_.attribute("lon", trkLongitude);
    // The schema types ele and time as a decimal and a date-time, so an empty one would make the
    // file invalid; both are optional, and a point without them says the same.
    if (!trkAltitude.empty()) {
        xml_.element("ele", trkAltitude);
    }
    if (!trkTime.empty()) {
        xml_.element("time", trkTime);
    }
    xml_.element("desc", trkDesc);
    xml_.close();
    xml_.passOnIfFull();
}

void TGPX::AppendTrackPoints(std::string_view written) {
    xml_.appendChildren(written);
    xml_.passOnIfFull();
}

void TGPX::Save() {
    if (pointsOnly_) {
        xml_.flush();
    } else {
        xml_.finish();
    }
}

}  // namespace corvane
