#pragma once

#include <QPointF>
#include <QSizeF>

#include "map/track_geometry.h"

class QPainter;

namespace corvane::render {

// Draws the journey lines of geometry, simplified for zoom, that reach into a size-sized area
// whose top-left corner is the world pixel origin (at zoom). The painter's (0, 0) is that corner.
// Safe on any thread with a painter on a QImage: the window draws its track tiles on workers and
// the batch tool its whole picture in one call.
void paintTrackLines(QPainter& painter, const map::TrackGeometry& geometry, int zoom,
                     QPointF origin, QSizeF size);

}  // namespace corvane::render
