/*
 * Keeps a map view as a pixel size, a zoom clamped to the allowed range and a centre in unit world
 * coordinates, and converts between world and screen points through the top-left pixel that origin
 * derives from them. Panning, zooming around an anchor and fitting bounds all reduce to a new zoom
 * and centre passed through the clamping setters.
 */
#include "map/map_viewport.h"

#include <algorithm>
#include <cmath>

#include "map/tile_range.h"

namespace corvane::map {

MapViewport::MapViewport(int width, int height, int zoom, WorldPoint centre) {
    setSize(width, height);
    setZoom(zoom);
    setCentre(centre);
}

void MapViewport::setSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void MapViewport::setZoom(int zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void MapViewport::setCentre(WorldPoint centre) {
    // The centre is held inside the unit world square, so the view cannot be dragged off the
    // world.
    centre_ = {std::clamp(centre.x, 0.0, 1.0), std::clamp(centre.y, 0.0, 1.0)};
}

ScreenPoint MapViewport::origin() const {
    // Floored so the corner falls on a whole pixel; e.g. if scale() were 512, centre x 0.5 and
    // width 300 give floor(256 - 150) = 106.
    return {std::floor(centre_.x * scale() - width_ / 2.0),
            std::floor(centre_.y * scale() - height_ / 2.0)};
}

ScreenPoint MapViewport::toScreen(WorldPoint point) const {
    const ScreenPoint corner = origin();
    return {point.x * scale() - corner.x, point.y * scale() - corner.y};
}

WorldPoint MapViewport::toWorld(ScreenPoint point) const {
    const ScreenPoint corner = origin();
    return {(point.x + corner.x) / scale(), (point.y + corner.y) / scale()};
}

WorldBounds MapViewport::visibleBounds() const {
    const WorldPoint topLeft = toWorld({0, 0});
    const WorldPoint bottomRight =
        toWorld({static_cast<double>(width_), static_cast<double>(height_)});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void MapViewport::panBy(double dx, double dy) {
    // Moving the content by dx pixels moves the centre the other way by dx over the scale in world
    // units.
    setCentre({centre_.x - dx / scale(), centre_.y - dy / scale()});
}

void MapViewport::zoomAround(ScreenPoint anchor, int zoom) {
    // Read before setZoom, as toWorld uses the old scale; the new centre then puts this world
    // point back under the anchor.
    const WorldPoint held = toWorld(anchor);
    setZoom(zoom);
    // The anchor's offset from the centre, in world units at the new zoom.
    const double offsetX = (anchor.x - width_ / 2.0) / scale();
    const double offsetY = (anchor.y - height_ / 2.0) / scale();
    setCentre({held.x - offsetX, held.y - offsetY});
}

void MapViewport::fit(const WorldBounds& bounds, int padding, int maxZoom) {
    if (bounds.empty()) {
        return;
    }
    // The padding comes off each side; a result below one pixel makes fitZoom fall back to
    // kMinZoom.
    setZoom(fitZoom(bounds, width_ - 2 * padding, height_ - 2 * padding, maxZoom));
    setCentre(bounds.centre());
}

}  // namespace corvane::map
