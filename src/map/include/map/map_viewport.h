#pragma once

#include "map/web_mercator.h"

namespace corvane::map {

// A position on the screen (or an image) in pixels from its top-left corner.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// What part of the world a map of width x height pixels shows: a whole zoom level (tiles stay
// crisp) and the world point at its centre. The screen's corner always falls on a whole world
// pixel, so tiles and the track land on the pixel grid and a pan moves them by whole pixels.
class MapViewport {
public:
    MapViewport() = default;
    MapViewport(int width, int height, int zoom, WorldPoint centre);

    int width() const { return width_; }
    int height() const { return height_; }
    int zoom() const { return zoom_; }
    WorldPoint centre() const { return centre_; }
    // Pixels across the world at this zoom.
    double scale() const { return worldPixels(zoom_); }

    void setSize(int width, int height);
    // Clamped to kMinZoom..kMaxZoom; the centre stays.
    void setZoom(int zoom);
    // Clamped to the world.
    void setCentre(WorldPoint centre);

    // The world pixel at the top-left corner of the screen.
    ScreenPoint origin() const;
    ScreenPoint toScreen(WorldPoint point) const;
    WorldPoint toWorld(ScreenPoint point) const;
    WorldBounds visibleBounds() const;

    // Moves the picture by (dx, dy) pixels, as a drag does.
    void panBy(double dx, double dy);
    // Changes the zoom keeping the world point under anchor where it is.
    void zoomAround(ScreenPoint anchor, int zoom);
    // Centres bounds at the largest zoom (up to maxZoom) at which they fit inside the screen less
    // padding pixels on every side; an empty bounds changes nothing.
    void fit(const WorldBounds& bounds, int padding, int maxZoom = kMaxZoom);

private:
    int width_ = 0;
    int height_ = 0;
    int zoom_ = 0;
    WorldPoint centre_{0.5, 0.5};
};

}  // namespace corvane::map
