#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "export/xml_writer.h"

namespace corvane {

// The KML document of a KMZ archive: a journey folder holding a placemark per exported fix (Start,
// the middle fixes, Stop; a camera icon and a photo balloon where the fix has a photo) and the path
// through them. Written to a stream as points are added, so the caller numbers the fixes from
// SeqNo "1" and adds nothing after the point with Stop set.
class TKMZ {
public:
    // Writes everything up to the open "Tracks" folder; the document is named name + ".kmz".
    TKMZ(std::ostream& out, std::string_view name);

    std::string SeqNo;
    std::string Name;
    std::string Description;
    // Goes into the balloon verbatim: the caller makes it a link that needs no escaping.
    std::string PicName;
    std::string Heading;
    std::string Range;
    std::string Tilt;
    std::string Latitude;
    std::string Longitude;
    std::string Altitude;
    bool withPic = false;
    int Speed = 0;
    bool Stop = false;
    std::string TimeStamp;
    std::string StartName;
    bool OmitKMZPoint = false;
    bool PathGenerated = false;

    void AddPoint();
    // Ends the document and flushes the stream.
    void Save();

private:
    enum class Kind { Start, Middle, Stop };
    void openJourney();
    void writePlacemark(Kind kind);
    void writeIcon(Kind kind);
    void writePath();

    XmlWriter xml_;
    std::string path_;
    // Depth of the open "Points" folder; 0 when none is open.
    std::size_t pointsDepth_ = 0;
    bool journeyOpen_ = false;
};

}  // namespace corvane
