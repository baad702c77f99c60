#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

namespace corvane::render {

// The map's colours and sizes, shared by the window and the batch tool so both draw the same
// picture.
namespace style {

// Land where no tile is shown (no tiles, or one that has not arrived).
inline const QColor kBackground(238, 236, 230);
inline const QColor kGraticule(200, 196, 186);
inline const QColor kGraticuleLabel(130, 126, 118);
inline constexpr double kTrackWidth = 3.0;
// Landmark pins: gold with a dark edge, unlike any journey's colour.
inline const QColor kPinFill(255, 196, 0);
inline const QColor kPinEdge(60, 45, 0);
// Photo markers: the fuchsia that marks a fix with a photo in the grid.
inline const QColor kPhotoFill(255, 0, 255);
inline const QColor kMarkerEdge(255, 255, 255);
inline constexpr double kPhotoMarkerSide = 10.0;
inline constexpr double kCursorRadius = 9.0;
inline const QColor kCursorRing(20, 20, 20);
inline const QColor kCursorHalo(255, 255, 255);
inline const QColor kAltitude(150, 110, 60);
inline const QColor kAltitudeFill(150, 110, 60, 90);
inline const QColor kSpeed(20, 90, 200);
inline const QColor kSelection(60, 120, 220, 70);

// The credit the default tile layer's terms ask for, shown whenever tiles are drawn.
inline const QString kTileAttribution = QStringLiteral("\u00a9 OpenStreetMap contributors");

}  // namespace style

// The colour of a journey's line: one of eight that stand out on a street map, consecutive
// journeys of a kind in different colours, and the same journey in the same colour whatever the
// view.
QColor journeyColour(std::int32_t mode, std::int32_t journey);

}  // namespace corvane::render
