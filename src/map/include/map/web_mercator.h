#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::map {

// The raster tile grid of the usual web maps: square tiles of 256 pixels, zoom 0 showing the
// whole world in one tile, each level doubling the side.
inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 0;
// The deepest level the standard tile servers draw.
inline constexpr int kMaxZoom = 19;
// Where the square world of the projection ends: atan(sinh(pi)) in degrees.
inline constexpr double kMaxLatitude = 85.05112877980659;
// The sphere the projection is defined on (WGS 84's semi-major axis).
inline constexpr double kEarthRadiusMetres = 6378137.0;

// A point of the projected world in world units: x runs from 0 (180° W) to 1 (180° E), y from 0
// (85.05° N) to 1 (85.05° S). Pixels at a zoom are world units times worldPixels(zoom), so one
// projection serves every zoom and tiles are plain divisions.
struct WorldPoint {
    double x = 0;
    double y = 0;
    bool operator==(const WorldPoint&) const = default;
};

// A rectangle of the projected world; empty until a point is included.
struct WorldBounds {
    double left = std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    bool empty() const { return left > right || top > bottom; }
    double width() const { return empty() ? 0 : right - left; }
    double height() const { return empty() ? 0 : bottom - top; }
    WorldPoint centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    void include(WorldPoint point) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    void include(const WorldBounds& other) {
        if (!other.empty()) {
            include(WorldPoint{other.left, other.top});
            include(WorldPoint{other.right, other.bottom});
        }
    }
    bool intersects(const WorldBounds& other) const {
        return !empty() && !other.empty() && left <= other.right && other.left <= right &&
               top <= other.bottom && other.top <= bottom;
    }
    bool operator==(const WorldBounds&) const = default;
};

struct LatLon {
    double latitude = 0;
    double longitude = 0;
};

// Spherical (Web) Mercator. Latitudes beyond ±kMaxLatitude land on the world's edge.
WorldPoint project(double latitude, double longitude);
LatLon unproject(WorldPoint point);

// Pixels across the whole world at zoom.
inline double worldPixels(int zoom) {
    return kTileSize * std::ldexp(1.0, zoom);
}

// Metres on the ground that one pixel spans at latitude and zoom.
double metresPerPixel(double latitude, int zoom);

}  // namespace corvane::map
