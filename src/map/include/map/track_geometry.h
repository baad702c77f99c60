#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "map/polyline_lod.h"
#include "map/track_sample.h"
#include "map/web_mercator.h"

namespace corvane::map {

// A run of consecutive track fixes of one journey: one line on the map, in its journey's colour.
struct JourneyLine {
    std::int32_t mode = 0;
    std::int32_t journey = 0;
    std::uint32_t first = 0;  // into TrackGeometry::points()
    std::uint32_t count = 0;
};

// A fix drawn as a symbol: a landmark's pin or a photo marker.
struct MapMarker {
    WorldPoint at;
    std::uint32_t row = 0;
};

// The view projected for the map: the track fixes as journey lines, the landmarks, the fixes that
// hold a photo, and for every zoom a simplified form of the lines (worked out the first time that
// zoom is drawn, on whichever thread draws it). Immutable once built, so the window and its
// drawing workers share one.
class TrackGeometry {
public:
    explicit TrackGeometry(std::span<const TrackSample> samples);
    ~TrackGeometry();
    TrackGeometry(const TrackGeometry&) = delete;
    TrackGeometry& operator=(const TrackGeometry&) = delete;

    // Track fixes with a position, in view order, and the view row of each.
    std::span<const WorldPoint> points() const { return points_; }
    std::span<const std::uint32_t> pointRows() const { return pointRows_; }
    std::span<const JourneyLine> lines() const { return lines_; }
    std::span<const MapMarker> landmarks() const { return landmarks_; }
    std::span<const MapMarker> photos() const { return photos_; }
    // Everything drawn; empty when the view has no fix with a position.
    const WorldBounds& bounds() const { return bounds_; }
    // Rows in the view (fixes with and without a position).
    std::size_t rowCount() const { return rowCount_; }

    // Where the fix of a view row lies; none for a row without a position.
    std::optional<WorldPoint> positionOfRow(std::uint32_t row) const;
    // The row of the track fix or landmark nearest to at, if one lies within distance.
    std::optional<std::uint32_t> nearestRow(WorldPoint at, double distance) const;
    // The row of the photo marker nearest to at, if one lies within distance.
    std::optional<std::uint32_t> photoNear(WorldPoint at, double distance) const;

    // The lines simplified for drawing at zoom. Safe to call from several threads at once.
    const LodLevel& level(int zoom) const;

private:
    struct Levels;

    std::vector<WorldPoint> points_;
    std::vector<std::uint32_t> pointRows_;
    std::vector<JourneyLine> lines_;
    std::vector<MapMarker> landmarks_;
    std::vector<MapMarker> photos_;
    WorldBounds bounds_;
    std::size_t rowCount_ = 0;
    std::unique_ptr<Levels> levels_;
};

}  // namespace corvane::map
