#pragma once

#include <compare>
#include <cstdint>
#include <vector>

#include "map/map_viewport.h"
#include "map/web_mercator.h"

namespace corvane::map {

// One tile of the grid: column x and row y run from 0 to 2^zoom - 1.
struct TileId {
    int zoom = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileId&) const = default;
};

// One number per tile, for hash tables and caches.
inline std::uint64_t tileKey(TileId tile) {
    return (static_cast<std::uint64_t>(tile.zoom) << 58) |
           (static_cast<std::uint64_t>(tile.x) << 29) | static_cast<std::uint64_t>(tile.y);
}

// Tiles along one side of the world at zoom.
inline int tilesPerSide(int zoom) {
    return 1 << zoom;
}

// The tiles the viewport shows, the ones nearest its centre first (the order to fetch them in).
// Only tiles inside the world: around a world smaller than the screen there is background.
std::vector<TileId> visibleTiles(const MapViewport& viewport);

// The world rectangle one tile covers.
WorldBounds tileBounds(TileId tile);

// The largest zoom, from maxZoom down to 0, at which bounds span at most width x height pixels:
// the tiles of a width x height picture at that zoom cover the bounds. A single point (or empty
// bounds) fits at maxZoom; a picture smaller than a pixel at 0.
int fitZoom(const WorldBounds& bounds, int width, int height, int maxZoom = kMaxZoom);

}  // namespace corvane::map
