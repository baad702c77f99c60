/*
 * Turns a viewport into the ids of the tiles that cover it, nearest the centre first, gives the
 * world bounds of a tile, and chooses the highest zoom at which given bounds fit a pixel area.
 */
#include "map/tile_range.h"

#include <algorithm>
#include <cmath>

namespace corvane::map {

std::vector<TileId> visibleTiles(const MapViewport& viewport) {
    std::vector<TileId> tiles;
    // An empty view needs no tiles.
    if (viewport.width() == 0 || viewport.height() == 0) {
        return tiles;
    }
    const int zoom = viewport.zoom();
    const int last = tilesPerSide(zoom) - 1;
    const ScreenPoint corner = viewport.origin();
    const auto column = [](double pixel) {
        return static_cast<int>(std::floor(pixel / kTileSize));
    };
    const int left = std::max(0, column(corner.x));
    // The last visible pixel is width - 1 past the corner; columns and rows are clamped to the
    // tiles that exist at this zoom, so parts of the view beyond the world ask for none.
    const int right = std::min(last, column(corner.x + viewport.width() - 1));
    const int top = std::max(0, column(corner.y));
    const int bottom = std::min(last, column(corner.y + viewport.height() - 1));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            tiles.push_back({zoom, x, y});
        }
    }
    // Nearest the centre first: what the user looks at arrives first.
    const double centreX = (corner.x + viewport.width() / 2.0) / kTileSize - 0.5;
    const double centreY = (corner.y + viewport.height() / 2.0) / kTileSize - 0.5;
    const auto distance = [&](const TileId& tile) {
        return std::hypot(tile.x - centreX, tile.y - centreY);
    };
    // Stable, so tiles at an equal distance keep their row-by-row order.
    std::stable_sort(tiles.begin(), tiles.end(),
                     [&](const TileId& a, const TileId& b) { return distance(a) < distance(b); });
    return tiles;
}

WorldBounds tileBounds(TileId tile) {
    const double side = 1.0 / tilesPerSide(tile.zoom);
    return {tile.x * side, tile.y * side, (tile.x + 1) * side, (tile.y + 1) * side};
}

int fitZoom(const WorldBounds& bounds, int width, int height, int maxZoom) {
    if (width < 1 || height < 1) {
        return kMinZoom;
    }
    // Counts down from maxZoom, clamped, and returns the first zoom where bounds fit both width
    // and height; kMinZoom is the fallback and is never tested.
    for (int zoom = std::clamp(maxZoom, kMinZoom, kMaxZoom); zoom > kMinZoom; --zoom) {
        if (bounds.width() * worldPixels(zoom) <= width &&
            bounds.height() * worldPixels(zoom) <= height) {
            return zoom;
        }
    }
    return kMinZoom;
}

}  // namespace corvane::map
