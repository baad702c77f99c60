/*
 * Projects the positioned samples of a track into world points once, keeping the row of each so
 * hits on screen lead back to samples. Points that are not landmarks are grouped into lines of the
 * same mode and journey within one array; landmarks and photo samples also go to marker lists, and
 * all positions widen the bounds. Hit tests scan these lists for the nearest point within a
 * distance, and level builds each zoom's simplified chunks on first request, once per zoom even
 * when called from several threads.
 */
#include "map/track_geometry.h"

#include <algorithm>
#include <limits>

namespace corvane::map {

// Indexed by zoom; each flag guards the build of the level at the same index.
struct TrackGeometry::Levels {
    std::array<std::once_flag, kMaxZoom + 1> built;
    std::array<LodLevel, kMaxZoom + 1> levels;
};

namespace {

double squaredDistance(WorldPoint a, WorldPoint b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// rows rises as the constructor fills it, so a binary search finds a row's point, or none when the
// row has no track point.
std::optional<WorldPoint> findRow(std::span<const std::uint32_t> rows,
                                  std::span<const WorldPoint> points, std::uint32_t row) {
    const auto found = std::lower_bound(rows.begin(), rows.end(), row);
    if (found == rows.end() || *found != row) {
        return std::nullopt;
    }
    return points[static_cast<std::size_t>(found - rows.begin())];
}

// Searched by row, relying on markers being appended in row order.
std::optional<WorldPoint> findMarker(std::span<const MapMarker> markers, std::uint32_t row) {
    const auto found = std::lower_bound(
        markers.begin(), markers.end(), row,
        [](const MapMarker& marker, std::uint32_t wanted) { return marker.row < wanted; });
    if (found == markers.end() || found->row != row) {
        return std::nullopt;
    }
    return found->at;
}

// The row of the nearest of points within distance of at, and its squared distance.
template <typename Points, typename RowOf, typename PointOf>
std::optional<std::pair<std::uint32_t, double>> nearest(const Points& points, WorldPoint at,
                                                        double distance, RowOf rowOf,
                                                        PointOf pointOf) {
    std::optional<std::pair<std::uint32_t, double>> best;
    // Starts at the squared limit, so a point exactly at distance counts; with <=, the last of
    // equally near points wins.
    double bestDistance = distance * distance;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double candidate = squaredDistance(pointOf(i), at);
        if (candidate <= bestDistance) {
            bestDistance = candidate;
            best = {rowOf(i), candidate};
        }
    }
    return best;
}

}  // namespace

TrackGeometry::TrackGeometry(std::span<const TrackSample> samples)
    : rowCount_(samples.size()), levels_(std::make_unique<Levels>()) {
    points_.reserve(samples.size());
    pointRows_.reserve(samples.size());
    for (std::uint32_t row = 0; row < samples.size(); ++row) {
        const TrackSample& sample = samples[row];
        if (!sample.has(TrackSample::kHasPosition)) {
            continue;
        }
        const WorldPoint at = project(sample.latitude, sample.longitude);
        bounds_.include(at);
        // A photo sample that is also a landmark goes into both lists.
        if (sample.has(TrackSample::kHoldsPhoto)) {
            photos_.push_back({at, row});
        }
        // Landmarks belong to no line, so they neither break nor extend one.
        if (sample.landmark()) {
            landmarks_.push_back({at, row});
            continue;
        }
        const bool sameLine = !lines_.empty() && lines_.back().mode == sample.mode &&
                              lines_.back().journey == sample.journey;
        if (!sameLine) {
            lines_.push_back(
                {sample.mode, sample.journey, static_cast<std::uint32_t>(points_.size()), 0});
        }
        ++lines_.back().count;
        points_.push_back(at);
        pointRows_.push_back(row);
    }
}

TrackGeometry::~TrackGeometry() = default;

std::optional<WorldPoint> TrackGeometry::positionOfRow(std::uint32_t row) const {
    // A positioned row is either a track point or a landmark, never both, so the order of the two
    // searches decides nothing.
    if (const auto point = findRow(pointRows_, points_, row)) {
        return point;
    }
    return findMarker(landmarks_, row);
}

std::optional<std::uint32_t> TrackGeometry::nearestRow(WorldPoint at, double distance) const {
    const auto onTrack = nearest(
        points_, at, distance, [this](std::size_t i) { return pointRows_[i]; },
        [this](std::size_t i) { return points_[i]; });
    const auto onLandmark = nearest(
        landmarks_, at, distance, [this](std::size_t i) { return landmarks_[i].row; },
        [this](std::size_t i) { return landmarks_[i].at; });
    // On an equal distance the track point is preferred over the landmark.
    if (onTrack && (!onLandmark || onTrack->second <= onLandmark->second)) {
        return onTrack->first;
    }
    if (onLandmark) {
        return onLandmark->first;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> TrackGeometry::photoNear(WorldPoint at, double distance) const {
    const auto found = nearest(
        photos_, at, distance, [this](std::size_t i) { return photos_[i].row; },
        [this](std::size_t i) { return photos_[i].at; });
    return found ? std::optional(found->first) : std::nullopt;
}

const LodLevel& TrackGeometry::level(int zoom) const {
    // Zooms outside the range share the level of the nearest end.
    const auto index = static_cast<std::size_t>(std::clamp(zoom, kMinZoom, kMaxZoom));
    std::call_once(levels_->built[index], [&] {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        ranges.reserve(lines_.size());
        for (const JourneyLine& line : lines_) {
            ranges.emplace_back(line.first, line.count);
        }
        // The tolerance is kLodTolerancePixels turned into world units at this zoom, so
        // simplifying removes only detail smaller than that many pixels.
        levels_->levels[index] = buildLodLevel(
            points_, ranges, kLodTolerancePixels / worldPixels(static_cast<int>(index)));
    });
    return levels_->levels[index];
}

}  // namespace corvane::map
