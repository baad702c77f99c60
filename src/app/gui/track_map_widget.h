#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

#include "map/map_viewport.h"
#include "map/tile_url_template.h"
#include "map/track_geometry.h"

namespace corvane::render {
class TileLoader;
}

namespace corvane::app {

class TrackTileCache;

// The map of the track window: tiles (or a plain background with a grid), the view's journey
// lines, landmark pins, photo markers and the cursor's fix, a scale bar and the tiles' credit.
// Drag to pan, the wheel zooms around the pointer, a click picks the nearest fix or photo.
class TrackMapWidget : public QWidget {
    Q_OBJECT

public:
    explicit TrackMapWidget(QWidget* parent = nullptr);
    ~TrackMapWidget() override;

    // A new view to draw; with fit, the map is fitted to it.
    void setTrack(std::shared_ptr<const map::TrackGeometry> geometry, bool fit);
    const map::TrackGeometry* track() const { return geometry_.get(); }
    const std::shared_ptr<const map::TrackGeometry>& trackShared() const { return geometry_; }
    void setTileTemplate(std::optional<map::TileUrlTemplate> tiles);
    // The cursor's fix (a view row; none hides it). A fix outside the map is brought into it.
    void setCursorRow(std::optional<std::uint32_t> row);
    std::optional<std::uint32_t> cursorRow() const { return cursorRow_; }
    // The distance unit of the scale bar (tracklog's kUnit... values).
    void setDistanceUnit(int unit);
    // Shows the whole view.
    void fitToView();
    // Moves the picture by step pixels, as a drag does.
    void panBy(QPoint step);
    // Zooms by steps levels (negative: out) keeping the place under around where it is.
    void zoomBy(int steps, QPoint around);

    const map::MapViewport& viewport() const { return viewport_; }
    // Where a world point lies on the widget.
    QPoint pixelOf(map::WorldPoint point) const;
    // Every tile and every line of what the map shows has been drawn or has failed: what tests
    // and benchmarks wait for.
    bool complete() const;
    render::TileLoader& tiles() const { return *tiles_; }
    TrackTileCache& trackTiles() const { return *trackTiles_; }

signals:
    // A click near a fix of the view (a track fix or a landmark): its row.
    void fixClicked(std::uint32_t row);
    // A click on a photo marker: its fix's row.
    void photoClicked(std::uint32_t row);
    // The pointer is over this place (none when it left the map).
    void pointerMoved(std::optional<map::LatLon> place);
    // The picture changed zoom or position.
    void viewportChanged();
    // complete() became true.
    void drawingComplete();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Asks for the tiles and line tiles of the new picture and repaints.
    void moved();
    void pieceArrived();
    void click(QPoint at);

    map::MapViewport viewport_;
    std::shared_ptr<const map::TrackGeometry> geometry_;
    std::optional<std::uint32_t> cursorRow_;
    int unit_ = 0;
    render::TileLoader* tiles_;
    TrackTileCache* trackTiles_;
    std::optional<QPoint> pressedAt_;
    QPoint lastDrag_;
    bool dragging_ = false;
    int wheelAngle_ = 0;
};

}  // namespace corvane::app
