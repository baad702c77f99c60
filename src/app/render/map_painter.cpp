/*
 * Free functions that paint map layers with QPainter in a MapViewport's screen coordinates: the
 * ground (tiles, or a graticule on plain background), photo markers and landmark pins, the cursor
 * ring, a scale bar and the tile credit. TrackMapWidget calls them layer by layer. renderMap
 * composes the same layers into one image, drawing the track lines directly instead of from tiles,
 * and with no cursor. Functions that change pens, fonts or hints save the painter first and
 * restore it before returning.
 */
#include "map_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "map/graticule.h"
#include "map/scale_bar.h"
#include "map_style.h"
#include "track_painter.h"

namespace corvane::render {

namespace {

// Grid lines stand at least this far apart.
constexpr double kGraticuleSpacing = 90;
// The longest the scale bar may grow, passed to scaleBarFor, which picks a length up to it.
constexpr double kScaleBarMaxPixels = 120;
// Gap between the scale bar and the widget's left and bottom edges.
constexpr double kEdge = 8;

QPointF onScreen(const map::MapViewport& viewport, map::WorldPoint point) {
    const map::ScreenPoint at = viewport.toScreen(point);
    return {at.x, at.y};
}

// Trailing zeros and a bare point are cut: 12.5000 gives "12.5" and 10.0000 gives "10". A tiny
// negative value such as -0.00001 ends as "-0" and is shown as "0".
QString degreesText(double value) {
    // Enough digits for the finest grid step, no trailing zeros, "." whatever the locale.
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

// The visible bounds are clamped to the world square 0..1 before unprojecting, so a view reaching
// past the world's edge asks for no place beyond it. 360 / scale is degrees of longitude per
// pixel: with scale 1024, 90 pixels span about 31.6 degrees, which graticuleStep turns into a
// step.
void paintGraticule(QPainter& painter, const map::MapViewport& viewport) {
    const map::WorldBounds shown = viewport.visibleBounds();
    const map::LatLon topLeft =
        map::unproject({std::max(shown.left, 0.0), std::max(shown.top, 0.0)});
    const map::LatLon bottomRight =
        map::unproject({std::min(shown.right, 1.0), std::min(shown.bottom, 1.0)});
    const double step = map::graticuleStep(360.0 / viewport.scale(), kGraticuleSpacing);
    painter.save();
    // Antialiasing is off so that one-pixel grid lines stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(style::kGraticule, 1));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const double width = viewport.width();
    const double height = viewport.height();
    for (const double longitude :
         map::graticuleLines(topLeft.longitude, bottomRight.longitude, step)) {
        const double x = onScreen(viewport, map::project(0, longitude)).x();
        // The pen is reset on every line because the label pen replaced it.
        painter.setPen(QPen(style::kGraticule, 1));
        painter.drawLine(QPointF(x, 0), QPointF(x, height));
        painter.setPen(style::kGraticuleLabel);
        painter.drawText(QPointF(x + 3, 12), degreesText(longitude) + QStringLiteral("\u00b0"));
    }
    // Latitude runs from bottom to top, so the lower bound comes from the bottom-right corner.
    for (const double latitude :
         map::graticuleLines(bottomRight.latitude, topLeft.latitude, step)) {
        const double y = onScreen(viewport, map::project(latitude, 0)).y();
        painter.setPen(QPen(style::kGraticule, 1));
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        painter.setPen(style::kGraticuleLabel);
        painter.drawText(QPointF(3, y - 3), degreesText(latitude) + QStringLiteral("\u00b0"));
    }
    painter.restore();
}

// The margin lets a marker whose fix is just off screen still draw the part of it that shows.
bool onScreenWithMargin(const map::MapViewport& viewport, QPointF at, double margin) {
    return at.x() >= -margin && at.y() >= -margin && at.x() <= viewport.width() + margin &&
           at.y() <= viewport.height() + margin;
}

// The head's centre is 14 pixels above the tip, with radius 6. Two curves join the tip to the
// head's sides. The arc from 180 degrees with a -180 sweep traces the upper half of the head. The
// pin is therefore 20 pixels tall, which matches the margin used for pins.
void paintPin(QPainter& painter, QPointF tip) {
    // A drop standing on its point: the fix is where the tip touches the map.
    QPainterPath pin;
    const QPointF head = tip - QPointF(0, 14);
    pin.moveTo(tip);
    pin.cubicTo(tip + QPointF(-3, -5), head + QPointF(-6, 4), head + QPointF(-6, 0));
    pin.arcTo(QRectF(head - QPointF(6, 6), QSizeF(12, 12)), 180, -180);
    pin.cubicTo(head + QPointF(6, 4), tip + QPointF(3, -5), tip);
    painter.setPen(QPen(style::kPinEdge, 1.2));
    painter.setBrush(style::kPinFill);
    painter.drawPath(pin);
    painter.setBrush(style::kPinEdge);
    painter.drawEllipse(head, 2, 2);
}

// The square is centred on the fix, with sides of kPhotoMarkerSide and rounded corners of 2
// pixels.
void paintPhotoMarker(QPainter& painter, QPointF at) {
    const double side = style::kPhotoMarkerSide;
    painter.setPen(QPen(style::kMarkerEdge, 1.5));
    painter.setBrush(style::kPhotoFill);
    painter.drawRoundedRect(QRectF(at - QPointF(side / 2, side / 2), QSizeF(side, side)), 2, 2);
}

}  // namespace

// The background fill always covers the whole view, so missing tiles, or an image target that
// starts uninitialised, show the background colour.
void paintGround(QPainter& painter, const map::MapViewport& viewport, const TileImages& tiles) {
    painter.fillRect(QRectF(0, 0, viewport.width(), viewport.height()), style::kBackground);
    if (!tiles) {
        paintGraticule(painter, viewport);
        return;
    }
    const map::ScreenPoint corner = viewport.origin();
    for (const map::TileId& tile : map::visibleTiles(viewport)) {
        if (const QImage* image = tiles(tile); image != nullptr && !image->isNull()) {
            const QRectF target(tile.x * map::kTileSize - corner.x,
                                tile.y * map::kTileSize - corner.y, map::kTileSize, map::kTileSize);
            painter.drawImage(target, *image);
        }
    }
}

void paintMarkers(QPainter& painter, const map::MapViewport& viewport,
                  const map::TrackGeometry& geometry) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Photos are painted before landmarks, so pins overlap photo squares.
    for (const map::MapMarker& photo : geometry.photos()) {
        const QPointF at = onScreen(viewport, photo.at);
        if (onScreenWithMargin(viewport, at, style::kPhotoMarkerSide)) {
            paintPhotoMarker(painter, at);
        }
    }
    for (const map::MapMarker& landmark : geometry.landmarks()) {
        const QPointF at = onScreen(viewport, landmark.at);
        if (onScreenWithMargin(viewport, at, 20)) {
            paintPin(painter, at);
        }
    }
    painter.restore();
}

void paintCursor(QPainter& painter, const map::MapViewport& viewport, map::WorldPoint fix) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Hollow, so a photo marker under it stays in sight; the light halo keeps it visible on a
    // dark line or tile.
    const QPointF at = onScreen(viewport, fix);
    // The 6-pixel halo is drawn first and the 3-pixel ring on the same circle, so 1.5 pixels of
    // halo show on each side of the ring.
    painter.setPen(QPen(style::kCursorHalo, 6));
    painter.drawEllipse(at, style::kCursorRadius, style::kCursorRadius);
    painter.setPen(QPen(style::kCursorRing, 3));
    painter.drawEllipse(at, style::kCursorRadius, style::kCursorRadius);
    painter.restore();
}

void paintScaleBar(QPainter& painter, const map::MapViewport& viewport, int unit) {
    // Metres per pixel change with latitude in this projection, so the bar is measured at the
    // latitude of the view's centre.
    const double latitude = map::unproject(viewport.centre()).latitude;
    const map::ScaleBar bar =
        map::scaleBarFor(map::metresPerPixel(latitude, viewport.zoom()), kScaleBarMaxPixels, unit);
    // When scaleBarFor returns no positive length, nothing is drawn, not even the box.
    if (bar.pixels <= 0) {
        return;
    }
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QString label = QString::fromStdString(bar.label);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
    const double bottom = viewport.height() - kEdge;
    // The box covers the longer of the bar and its label, with 4 pixels of padding on each side.
    const QRectF box(kEdge - 4, bottom - 22, std::max(bar.pixels, textWidth) + 8, 26);
    painter.fillRect(box, QColor(255, 255, 255, 190));
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    const double left = kEdge;
    const double right = kEdge + bar.pixels;
    painter.drawLine(QPointF(left, bottom - 6), QPointF(left, bottom));
    painter.drawLine(QPointF(left, bottom), QPointF(right, bottom));
    painter.drawLine(QPointF(right, bottom - 6), QPointF(right, bottom));
    painter.drawText(QPointF(left, bottom - 8), label);
    painter.restore();
}

void paintAttribution(QPainter& painter, const map::MapViewport& viewport) {
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // The credit sits in the bottom-right corner, in a box 4 pixels wider than the text on each
    // side.
    const double width = metrics.horizontalAdvance(style::kTileAttribution) + 8;
    const QRectF box(viewport.width() - width, viewport.height() - metrics.height() - 4, width,
                     metrics.height() + 4);
    painter.fillRect(box, QColor(255, 255, 255, 200));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(box, Qt::AlignCenter, style::kTileAttribution);
    painter.restore();
}

QImage renderMap(const map::MapViewport& viewport, const map::TrackGeometry& geometry,
                 const TileImages& tiles, int unit) {
    QImage image(viewport.width(), viewport.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintGround(painter, viewport, tiles);
    const map::ScreenPoint corner = viewport.origin();
    // The viewport origin is the offset, and the view size bounds the drawing, so only the lines
    // in view are painted, at the view's zoom.
    paintTrackLines(painter, geometry, viewport.zoom(), QPointF(corner.x, corner.y),
                    QSizeF(viewport.width(), viewport.height()));
    paintMarkers(painter, viewport, geometry);
    paintScaleBar(painter, viewport, unit);
    if (tiles) {
        paintAttribution(painter, viewport);
    }
    painter.end();
    return image;
}

}  // namespace corvane::render
