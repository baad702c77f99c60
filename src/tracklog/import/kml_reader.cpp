// KML: gx:Track (when and gx:coord), LineString coordinates and the outer boundaries of polygons
// (as gpsbabel reads them), each a journey, and Placemark points as landmarks. A line has no times
// of its own; a TimeSpan on its placemark is spread over its points as gpsbabel spreads it, and a
// Point takes its placemark's TimeStamp.
#include <string>
#include <utility>
#include <vector>

#include "format_readers.h"
#include "import_error.h"
#include "value_parsing.h"
#include "xml_reader.h"

namespace corvane::import {

namespace {

// The elements the reader looks at, by local name: KML comes in several namespaces (and our own
// export uses none), and gx:Track's extension namespace differs again.
enum class Element {
    Other,
    Placemark,
    Point,
    LineString,
    OuterBoundary,
    LinearRing,
    Track,
    Coordinates,
    When,
    Coord,
    TimeStamp,
    TimeSpan,
    Begin,
    End,
};

Element elementOf(std::string_view local) {
    static constexpr std::pair<std::string_view, Element> kNames[] = {
        {"Placemark", Element::Placemark},
        {"Point", Element::Point},
        {"LineString", Element::LineString},
        {"Track", Element::Track},
        {"coordinates", Element::Coordinates},
        {"when", Element::When},
        {"coord", Element::Coord},
        {"TimeStamp", Element::TimeStamp},
        {"TimeSpan", Element::TimeSpan},
        {"begin", Element::Begin},
        {"end", Element::End},
    };
    for (const auto& [name, element] : kNames) {
        if (name == local) {
            return element;
        }
    }
    return Element::Other;
}

// Holds at most this much of an element's text: a time or a single position. Coordinates of a
// line are read tuple by tuple as their text streams past.
constexpr std::size_t kMaxValueBytes = 1024;

std::string excerpt(std::string_view text) {
    return std::string(text.substr(0, 60));
}

constexpr std::string_view kBlanks = " \t\r\n";

// "lon,lat[,alt]" (coordinates) or "lon lat [alt]" (gx:coord, blankSeparated).
FoundPoint pointOf(std::string_view tuple, bool blankSeparated) {
    const auto fail = [&] {
        throw ContentError("the position \"" + excerpt(tuple) +
                           "\" is not longitude, latitude and altitude");
    };
    double values[3];
    std::size_t count = 0;
    std::string_view rest = blankSeparated ? trimmed(tuple) : tuple;
    for (;;) {
        const std::size_t end = blankSeparated ? rest.find_first_of(kBlanks) : rest.find(',');
        const std::string_view part = rest.substr(0, end);
        // "lon,lat," is a position without an altitude, as our own export writes one.
        if (count == 2 && end == std::string_view::npos && trimmed(part).empty()) {
            break;
        }
        const auto value = parseDecimal(part);
        if (!value || count == 3) {
            fail();
        }
        values[count++] = *value;
        if (end == std::string_view::npos) {
            break;
        }
        rest = blankSeparated ? trimmed(rest.substr(end)) : rest.substr(end + 1);
    }
    if (count < 2) {
        fail();
    }
    FoundPoint point;
    point.longitude = values[0];
    point.latitude = values[1];
    if (count == 3) {
        point.altitudeMetres = values[2];
    }
    return point;
}

class KmlHandler : public XmlHandler {
public:
    explicit KmlHandler(PointCollector& points) : points_(points) {}

    void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) override;
    void endElement(const XmlName& name) override;
    void characters(std::string_view text) override;

private:
    Element parent() const {
        return stack_.size() >= 2 ? stack_[stack_.size() - 2] : Element::Other;
    }
    void takeTuples(bool all);
    void addTuple(std::string_view tuple);
    void endValue(Element element);
    void endTrack();
    void endPlacemark();

    PointCollector& points_;
    std::vector<Element> stack_;
    std::string text_;
    bool capturing_ = false;
    Element coordinatesOf_ = Element::Other;  // Point or LineString while their coordinates stream

    // The placemark open now.
    bool inPlacemark_ = false;
    DateTime stamp_;
    DateTime spanBegin_;
    DateTime spanEnd_;
    std::vector<std::size_t> landmarks_;                      // collector indices
    std::vector<std::pair<std::size_t, std::size_t>> lines_;  // [first, end) per LineString

    // The gx:Track open now.
    std::size_t trackFirst_ = 0;
    std::vector<DateTime> trackTimes_;
};

void KmlHandler::startElement(const XmlName& name, std::span<const XmlAttribute>) {
    if (stack_.empty() && name.local != "kml") {
        throw ContentError("the document is a <" + std::string(name.local) + ">, not a KML file");
    }
    const Element element = elementOf(name.local);
    stack_.push_back(element);
    switch (element) {
        case Element::Placemark:
            inPlacemark_ = true;
            stamp_ = spanBegin_ = spanEnd_ = DateTime();
            landmarks_.clear();
            lines_.clear();
            break;
        case Element::LinearRing:
            if (parent() != Element::OuterBoundary) {
                break;
            }
            [[fallthrough]];
        case Element::LineString:
            points_.startSegment();
            lines_.emplace_back(points_.size(), points_.size());
            break;
        case Element::Track:
            points_.startSegment();
            trackFirst_ = points_.size();
            trackTimes_.clear();
            break;
        case Element::Coordinates:
            if (parent() == Element::Point || parent() == Element::LineString) {
                coordinatesOf_ = parent();
                text_.clear();
            } else if (parent() == Element::LinearRing && stack_.size() >= 3 &&
                       stack_[stack_.size() - 3] == Element::OuterBoundary) {
                coordinatesOf_ = Element::LineString;
                text_.clear();
            }
            break;
        case Element::When:
        case Element::Coord:
        case Element::Begin:
        case Element::End:
            capturing_ = true;
            text_.clear();
            break;
        default:
            break;
    }
}

void KmlHandler::addTuple(std::string_view tuple) {
    const FoundPoint point = pointOf(tuple, false);
    if (coordinatesOf_ == Element::Point) {
        if (inPlacemark_) {
            landmarks_.push_back(points_.size());
        }
        points_.addLandmark(point);
    } else {
        points_.addTrackPoint(point);
        if (!lines_.empty()) {
            lines_.back().second = points_.size();
        }
    }
}

// Reads the whole tuples of the coordinates text gathered so far (all of it at the end).
void KmlHandler::takeTuples(bool all) {
    const std::string_view text(text_);
    std::size_t taken = 0;
    for (;;) {
        const std::size_t start = text.find_first_not_of(kBlanks, taken);
        if (start == std::string_view::npos) {
            taken = text.size();
            break;
        }
        const std::size_t end = text.find_first_of(kBlanks, start);
        if (end == std::string_view::npos && !all) {
            taken = start;  // the last tuple may go on in the next piece
            break;
        }
        addTuple(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            taken = text.size();
            break;
        }
        taken = end;
    }
    text_.erase(0, taken);
    if (text_.size() > kMaxValueBytes) {
        throw ContentError("the coordinates hold \"" + excerpt(text_) +
                           "...\", which is no position");
    }
}

void KmlHandler::characters(std::string_view text) {
    if (coordinatesOf_ != Element::Other) {
        text_.append(text);
        takeTuples(false);
    } else if (capturing_) {
        if (text_.size() + text.size() > kMaxValueBytes) {
            throw ContentError("a time or position is longer than " +
                               std::to_string(kMaxValueBytes) + " bytes");
        }
        text_.append(text);
    }
}

void KmlHandler::endValue(Element element) {
    capturing_ = false;
    const std::string_view text = trimmed(text_);
    if (element == Element::Coord) {
        if (parent() == Element::Track) {
            points_.addTrackPoint(pointOf(text, true));
        }
        return;
    }
    std::optional<DateTime> time;
    if (!text.empty()) {
        time = parseIsoDateTime(text);
        if (!time) {
            throw ContentError("the time \"" + excerpt(text) + "\" is not a date and time");
        }
    }
    const DateTime value = time.value_or(DateTime());
    if (element == Element::When && parent() == Element::Track) {
        trackTimes_.push_back(value);
    } else if (element == Element::When && parent() == Element::TimeStamp) {
        stamp_ = value;
    } else if (element == Element::Begin && parent() == Element::TimeSpan) {
        spanBegin_ = value;
    } else if (element == Element::End && parent() == Element::TimeSpan) {
        spanEnd_ = value;
    }
}

void KmlHandler::endTrack() {
    const std::size_t positions = points_.size() - trackFirst_;
    if (positions != trackTimes_.size()) {
        throw ContentError("a gx:Track with " + std::to_string(trackTimes_.size()) + " when and " +
                           std::to_string(positions) +
                           " gx:coord elements: each position needs its time");
    }
    for (std::size_t i = 0; i < positions; ++i) {
        points_.setTime(trackFirst_ + i, trackTimes_[i]);
    }
}

void KmlHandler::endPlacemark() {
    inPlacemark_ = false;
    const DateTime landmarkTime = stamp_.isNull() ? spanBegin_ : stamp_;
    for (const std::size_t index : landmarks_) {
        points_.setTime(index, landmarkTime);
    }
    if (spanBegin_.isNull() || spanEnd_.isNull() || spanEnd_ < spanBegin_) {
        return;
    }
    // Whole milliseconds apart, the span's end reached or just missed, the times then cut to
    // the second: gpsbabel's rule, so that both read the same times.
    const std::int64_t spanMilliseconds = spanBegin_.secondsUntil(spanEnd_) * 1000;
    for (const auto& [first, end] : lines_) {
        const auto count = static_cast<std::int64_t>(end - first);
        const std::int64_t stepMilliseconds = count > 1 ? spanMilliseconds / (count - 1) : 0;
        for (std::int64_t i = 0; i < count; ++i) {
            points_.setTime(first + static_cast<std::size_t>(i),
                            spanBegin_.plusSeconds(i * stepMilliseconds / 1000));
        }
    }
}

void KmlHandler::endElement(const XmlName&) {
    const Element element = stack_.back();
    switch (element) {
        case Element::Coordinates:
            if (coordinatesOf_ != Element::Other) {
                takeTuples(true);
                coordinatesOf_ = Element::Other;
            }
            break;
        case Element::When:
        case Element::Coord:
        case Element::Begin:
        case Element::End:
            endValue(element);
            break;
        case Element::Track:
            endTrack();
            break;
        case Element::Placemark:
            endPlacemark();
            break;
        default:
            break;
    }
    stack_.pop_back();
}

}  // namespace

void readKml(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
             ImportedLog&) {
    KmlHandler handler(points);
    readXml(source, file, handler);
}

}  // namespace corvane::import
