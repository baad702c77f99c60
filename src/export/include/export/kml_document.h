#pragma once

#include <string_view>

#include "export/xml_writer.h"

namespace corvane {

// The start that the KML and KMZ documents share: kml, the Document with the xlink namespace,
// its name and visibility.
void openKmlDocument(XmlWriter& xml, std::string_view name);

// The path's random-colour line style, then the "Tracks" folder the path and points go into
// (left open).
void writeLineStyleAndOpenTracks(XmlWriter& xml);

// The "Path" placemark: one line string through the coordinates (triples ended by CR).
void writePathPlacemark(XmlWriter& xml, std::string_view coordinates);

}  // namespace corvane
