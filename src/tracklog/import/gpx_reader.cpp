// GPX 1.0 and 1.1: track points (trk/trkseg/trkpt) and route points (rte/rtept) become track
// fixes, one journey per segment or route; waypoints (wpt) become landmarks.
#include <array>
#include <string>

#include "format_readers.h"
#include "import_error.h"
#include "value_parsing.h"
#include "xml_reader.h"

namespace corvane::import {

namespace {

constexpr double kKmhPerMetrePerSecond = 3.6;
// A value element longer than this is no number or time.
constexpr std::size_t kMaxValueBytes = 1024;

// The children of a point that say something about it.
enum class PointValue { None, Elevation, Time, Speed, Description };

// Tracks nesting depths to find points: wpt at depth 2, rtept directly under an rte at depth 2,
// and trkpt directly under a trkseg at depth 3 inside a trk. Inside an open point it gathers ele,
// time, desc and speed, and each point is handed to the collector when its element closes.
class GpxHandler : public XmlHandler {
public:
    explicit GpxHandler(PointCollector& points) : points_(points) {}

    void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) override;
    void endElement(const XmlName& name) override;
    void characters(std::string_view text) override;
    void leafElement(const XmlName& name, std::span<const XmlAttribute> attributes,
                     std::string_view text) override;
    // True only while directly inside an open trkseg or rte and outside any point.
    bool acceptsPlainRuns() const override {
        return depth_ == openSegmentDepth_ && pointDepth_ == 0;
    }

private:
    // Compares the views by where they point and how long they are, not by their text: a name
    // matches only when its namespace view shares the root's characters.
    bool isGpx(const XmlName& name) const {
        return name.space.data() == space_.data() && name.space.size() == space_.size();
    }
    void startPoint(const XmlName& name, std::span<const XmlAttribute> attributes, bool landmark);
    PointValue valueOf(const XmlName& name, int depth) const;
    void takeValue(PointValue value, std::string_view text);
    void endPoint();

    PointCollector& points_;
    std::string_view space_;  // the root's namespace, which the GPX elements share
    int depth_ = 0;
    // Depths of the open containers; 0 when none is open.
    int trackDepth_ = 0;
    // Starts at -1, so that openSegmentDepth_ + 1 is 0, which no element's depth equals before a
    // segment opens.
    int openSegmentDepth_ = -1;  // a trkseg or rte whose points may come as plain runs
    int pointDepth_ = 0;
    int extensionsDepth_ = 0;
    bool pointIsLandmark_ = false;
    FoundPoint point_;
    // NaN means no usable description; endPoint uses it only when no speed element gave one.
    double speedFromDescription_ = std::nan("");
    PointValue value_ = PointValue::None;
    int valueDepth_ = 0;
    std::string text_;
};

// Takes the first attribute with no namespace whose local name matches. A missing attribute
// throws, and so does a value that is not a number; a value is quoted to at most 40 characters.
double coordinateAttribute(std::span<const XmlAttribute> attributes, std::string_view name,
                           std::string_view element) {
    for (const XmlAttribute& attribute : attributes) {
        if (sameText(attribute.name.local, name) && attribute.name.space.empty()) {
            const auto value = parseDecimal(attribute.value);
            if (!value) {
                throw ContentError("the " + std::string(name) + " \"" +
                                   std::string(attribute.value.substr(0, 40)) + "\" of a " +
                                   std::string(element) + " is not a number");
            }
            return *value;
        }
    }
    throw ContentError("a " + std::string(element) + " without its " + std::string(name) +
                       " attribute");
}

// Our own GPX export keeps the speed in the description: "lat.=22.54321, lon.=113.954321,
// Alt.=45m. Speed=12.5m/h." (km/h, despite the unit's spelling).
double speedFromOwnDescription(std::string_view text) {
    // Traced on "lat.=22.54321, lon.=113.954321, Alt.=45m. Speed=12.5m/h.": it starts with "lat.="
    // and ends with "m/h.", rfind finds the last "Speed=", and the text between that and "m/h." is
    // "12.5". This is returned as 12.5 km/h, with no conversion.
    constexpr std::string_view kMarker = "Speed=";
    constexpr std::string_view kEnd = "m/h.";
    if (!text.starts_with("lat.=") || !text.ends_with(kEnd)) {
        return std::nan("");
    }
    const std::size_t at = text.rfind(kMarker);
    if (at == std::string_view::npos) {
        return std::nan("");
    }
    const std::string_view number =
        text.substr(at + kMarker.size(), text.size() - kEnd.size() - at - kMarker.size());
    return parseDecimal(number).value_or(std::nan(""));
}

void GpxHandler::startPoint(const XmlName& name, std::span<const XmlAttribute> attributes,
                            bool landmark) {
    // Each point starts fresh, so no value carries over from the point before.
    point_ = FoundPoint();
    point_.latitude = coordinateAttribute(attributes, "lat", name.local);
    point_.longitude = coordinateAttribute(attributes, "lon", name.local);
    speedFromDescription_ = std::nan("");
    // A nonzero pointDepth_ is what marks a point as open.
    pointDepth_ = depth_;
    pointIsLandmark_ = landmark;
}

// What a point's element at depth gives, inside the point.
PointValue GpxHandler::valueOf(const XmlName& name, int depth) const {
    // Direct means a child of the point in the root's namespace. A speed is also accepted at any
    // depth inside the point's extensions, whatever its namespace.
    const bool direct = depth == pointDepth_ + 1 && isGpx(name);
    if (direct && sameText(name.local, "ele")) {
        return PointValue::Elevation;
    }
    if (direct && sameText(name.local, "time")) {
        return PointValue::Time;
    }
    if (direct && sameText(name.local, "desc")) {
        return PointValue::Description;
    }
    // GPX 1.0's speed, and the speed of the extensions devices add to GPX 1.1: m/s.
    if ((direct || extensionsDepth_ != 0) && sameText(name.local, "speed")) {
        return PointValue::Speed;
    }
    return PointValue::None;
}

void GpxHandler::takeValue(PointValue value, std::string_view text) {
    // An empty or blank value is ignored, and the point keeps what it had.
    text = trimmed(text);
    if (text.empty()) {
        return;
    }
    if (value == PointValue::Description) {
        // Any desc, even one not in our own format, replaces the earlier result; a foreign
        // description sets it to NaN.
        speedFromDescription_ = speedFromOwnDescription(text);
        return;
    }
    if (value == PointValue::Time) {
        const auto time = parseIsoDateTime(text);
        if (!time) {
            throw ContentError("the time \"" + std::string(text.substr(0, 40)) +
                               "\" is not a date and time");
        }
        point_.time = *time;
        return;
    }
    const auto number = parseDecimal(text);
    if (!number) {
        throw ContentError("the " + std::string(value == PointValue::Speed ? "speed" : "ele") +
                           " \"" + std::string(text.substr(0, 40)) + "\" is not a number");
    }
    if (value == PointValue::Speed) {
        // 2.5 m/s times 3.6 gives 9 km/h.
        point_.speedKmh = *number * kKmhPerMetrePerSecond;
    } else {
        point_.altitudeMetres = *number;
    }
}

void GpxHandler::endPoint() {
    // A speed element wins over one parsed from the description.
    if (std::isnan(point_.speedKmh)) {
        point_.speedKmh = speedFromDescription_;
    }
    if (pointIsLandmark_) {
        points_.addLandmark(point_);
    } else {
        points_.addTrackPoint(point_);
    }
    // Clearing the depth closes the point, so the elements after it are checked as segment content
    // again.
    pointDepth_ = 0;
}

void GpxHandler::startElement(const XmlName& name, std::span<const XmlAttribute> attributes) {
    // Incremented before any test, so the root is at depth 1.
    ++depth_;
    if (depth_ == 1) {
        if (!sameText(name.local, "gpx")) {
            throw ContentError("the document is a <" + std::string(name.local) +
                               ">, not a GPX file");
        }
        space_ = name.space;
        return;
    }
    // Inside a point, only its value elements and extensions are noted. Anything nested in a value
    // already being gathered is skipped, because value_ is then no longer None.
    if (pointDepth_ != 0) {
        if (value_ == PointValue::None) {
            value_ = valueOf(name, depth_);
            if (value_ != PointValue::None) {
                valueDepth_ = depth_;
                text_.clear();
            } else if (depth_ == pointDepth_ + 1 && isGpx(name) &&
                       sameText(name.local, "extensions")) {
                extensionsDepth_ = depth_;
            }
        }
        return;
    }
    if (!isGpx(name)) {
        return;
    }
    // Only the GPX namespace counts from here on. An rte is a segment in its own right at depth 2,
    // but a trk only opens a segment through each trkseg at depth 3.
    if (depth_ == 2) {
        if (sameText(name.local, "wpt")) {
            startPoint(name, attributes, true);
        } else if (sameText(name.local, "trk")) {
            trackDepth_ = depth_;
        } else if (sameText(name.local, "rte")) {
            points_.startSegment();
            openSegmentDepth_ = depth_;
        }
    } else if (depth_ == 3 && trackDepth_ != 0 && sameText(name.local, "trkseg")) {
        points_.startSegment();
        openSegmentDepth_ = depth_;
    } else if (depth_ == openSegmentDepth_ + 1 &&
               sameText(name.local, openSegmentDepth_ == 2 ? "rtept" : "trkpt")) {
        startPoint(name, attributes, false);
    }
}

void GpxHandler::endElement(const XmlName&) {
    // Checked from innermost to outermost, and each close matches only one of the open depths,
    // since the containers nest.
    if (value_ != PointValue::None && depth_ == valueDepth_) {
        const PointValue value = value_;
        value_ = PointValue::None;
        takeValue(value, text_);
    } else if (depth_ == extensionsDepth_) {
        extensionsDepth_ = 0;
    } else if (depth_ == pointDepth_) {
        endPoint();
    } else if (depth_ == openSegmentDepth_) {
        openSegmentDepth_ = -1;
    } else if (depth_ == trackDepth_) {
        trackDepth_ = 0;
    }
    --depth_;
}

// A point's values come as leaf elements, nearly always: taken at once, without gathering.
void GpxHandler::leafElement(const XmlName& name, std::span<const XmlAttribute> attributes,
                             std::string_view text) {
    if (pointDepth_ != 0 && value_ == PointValue::None) {
        // A leaf element gets no startElement call, so depth_ is still its parent's and the leaf's
        // own depth is depth_ + 1. Descriptions above kMaxValueBytes are skipped, while other
        // values are taken at any length.
        const PointValue value = valueOf(name, depth_ + 1);
        if (value != PointValue::None) {
            if (value != PointValue::Description || text.size() <= kMaxValueBytes) {
                takeValue(value, text);
            }
            return;
        }
    }
    // Leaves this handler doesn't use go to the base class's handling.
    XmlHandler::leafElement(name, attributes, text);
}

void GpxHandler::characters(std::string_view text) {
    if (value_ == PointValue::None) {
        return;
    }
    // Limits text gathered in pieces: an overlong description is dropped without an error, but an
    // overlong time, elevation or speed throws.
    if (text_.size() + text.size() > kMaxValueBytes) {
        if (value_ == PointValue::Description) {
            value_ = PointValue::None;  // longer than any description of ours
            return;
        }
        throw ContentError("a point's " +
                           std::string(value_ == PointValue::Time ? "time" : "value") +
                           " is longer than " + std::to_string(kMaxValueBytes) + " bytes");
    }
    text_.append(text);
}

constexpr std::array<std::string_view, 2> kPointTags = {"<trkpt", "<rtept"};

}  // namespace

void readGpx(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
             bool scanAhead) {
    // The point tags and scanAhead are given to readXml together with the handler.
    GpxHandler handler(points);
    readXml(source, file, handler, {kPointTags, scanAhead});
}

}  // namespace corvane::import
