#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "export/xml_writer.h"

namespace corvane {

// A GPX 1.1 document of one track with one segment, written to a stream as points are added.
// The caller sets the six track-point properties before each AddTrackPoint; they keep their values
// until set again. A point without a latitude or a longitude is left out.
class TGPX {
public:
    // Writes everything up to the open track segment.
    TGPX(std::ostream& out, std::string_view trackName);
    // Writes track points only, as they stand inside the segment, for AppendTrackPoints of a
    // whole document; Save then leaves the document open.
    struct PointsOnly {};
    TGPX(std::ostream& out, PointsOnly);

    std::string trkTime;
    std::string trkLongitude;
    std::string trkLatitude;
    std::string trkAltitude;
    // Kept for callers, but not written: GPX 1.1 has no speed element in a track point, and the
    // speed is in trkDesc already.
    std::string trkSpeed;
    std::string trkDesc;

    void AddTrackPoint();
    // Adds track points that a points-only TGPX wrote.
    void AppendTrackPoints(std::string_view written);
    // Ends the document and flushes the stream.
    void Save();

private:
    XmlWriter xml_;
    bool pointsOnly_ = false;
};

}  // namespace corvane
