#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "export/xml_writer.h"
#include "tracklog/date_time.h"

namespace corvane {

// A KML document showing the exported fixes as one path, written to a stream. Each AddPoint adds
// the current point to the path; the point added with LastRecord set writes the path placemark.
class TKML {
public:
    // Writes everything up to the open "Tracks" folder.
    TKML(std::ostream& out, std::string_view documentName);

    // Unsigned decimal degrees; NS "S" and WE "W" give them a leading "-".
    std::string Latitude;
    std::string Longitude;
    std::string Altitude;
    bool LastRecord = false;
    // Kept for callers; the document shows neither.
    DateTime GPSDateTime;
    std::string Speed;
    std::string NS;
    std::string WE;

    void AddPoint();
    // Ends the document and flushes the stream.
    void Save();

private:
    XmlWriter xml_;
    std::string coordinates_;
};

// Appends text with a leading "-" when negative is set and the text is not a zero.
void appendSignedDegrees(std::string& out, std::string_view unsignedText, bool negative);

}  // namespace corvane
