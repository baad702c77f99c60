#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

#include "map/map_viewport.h"
#include "map/tile_range.h"
#include "map/track_geometry.h"

class QPainter;

namespace corvane::render {

// The image of a tile when it is at hand; null otherwise.
using TileImages = std::function<const QImage*(map::TileId)>;

// The layers of the map, each drawn over the screen a viewport describes, the painter's (0, 0)
// being the screen's top-left corner. The window and the batch tool draw the same layers in the
// same order: ground (tiles or the plain background with a grid), journey lines, markers, the
// cursor, then the scale bar and the tiles' credit.

// The plain background everywhere, then each tile that tiles has. Without tiles (tiles empty) a
// grid of latitudes and longitudes stands in for the map.
void paintGround(QPainter& painter, const map::MapViewport& viewport, const TileImages& tiles);

// Landmark pins and photo markers inside the screen.
void paintMarkers(QPainter& painter, const map::MapViewport& viewport,
                  const map::TrackGeometry& geometry);

// The cursor's fix: a ring that stands out on any line.
void paintCursor(QPainter& painter, const map::MapViewport& viewport, map::WorldPoint fix);

// A scale bar at the bottom-left corner in the distance unit (tracklog's kUnit... values).
void paintScaleBar(QPainter& painter, const map::MapViewport& viewport, int unit);

// The tile layer's credit at the bottom-right corner.
void paintAttribution(QPainter& painter, const map::MapViewport& viewport);

// Everything the batch tool's picture shows: ground, lines, markers, scale bar and, with tiles,
// the credit.
QImage renderMap(const map::MapViewport& viewport, const map::TrackGeometry& geometry,
                 const TileImages& tiles, int unit);

}  // namespace corvane::render
