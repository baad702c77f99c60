/*
 * Shows a map view made of background tiles from a TileLoader and line tiles from a
 * TrackTileCache, and turns mouse, wheel and key input into pans, zooms and picks. Every change of
 * view goes through moved(): it requests the visible tiles from both loaders, repaints, emits
 * viewportChanged, and emits drawingComplete if complete() already holds. Each tile that arrives
 * or fails goes through pieceArrived(), which repaints and checks complete() again. paintEvent
 * stacks the layers as ground, line tiles, markers, cursor, scale bar and then attribution. A
 * press becomes a drag only after it moves kClickSlack pixels; a release without a drag is a
 * click, which is matched against photos before fixes.
 */
#include "track_map_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "map/tile_range.h"
#include "map_painter.h"
#include "tile_loader.h"
#include "track_tile_cache.h"

namespace corvane::app {

namespace {

// A press that moves less than this is a click, not a drag.
constexpr int kClickSlack = 4;
// How near a click must come to a fix or a photo marker, in pixels.
constexpr double kPickRadius = 12;
// Room left around the view by "fit to view".
constexpr int kFitPadding = 24;
// A cursor closer than this to the edge is brought into the map.
constexpr double kCursorInset = 16;

QPointF toQt(map::ScreenPoint point) {
    return {point.x, point.y};
}

}  // namespace

// Both loaders are children of this widget, so Qt deletes them with it. A failed background tile
// is routed to the same handler as one that arrived, so the failure still lets complete() become
// true.
TrackMapWidget::TrackMapWidget(QWidget* parent)
    : QWidget(parent), tiles_(new render::TileLoader(this)), trackTiles_(new TrackTileCache(this)) {
    setObjectName(QStringLiteral("TrackMap"));
    // Without mouse tracking, move events would come only while a button is held, and the pointer
    // readout would stop between drags.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    // Wheel focus lets the arrow and zoom keys work once the user has clicked or scrolled on the
    // map.
    setFocusPolicy(Qt::WheelFocus);
    setCursor(Qt::OpenHandCursor);
    connect(tiles_, &render::TileLoader::tileArrived, this, &TrackMapWidget::pieceArrived);
    connect(tiles_, &render::TileLoader::tileFailed, this, &TrackMapWidget::pieceArrived);
    connect(trackTiles_, &TrackTileCache::tileReady, this, &TrackMapWidget::pieceArrived);
}

TrackMapWidget::~TrackMapWidget() = default;

// When fit is true, geometry must not be null, because its bounds are read unguarded. The cache
// gets the new geometry before moved(), so the request there is for the new lines and not the
// dropped ones.
void TrackMapWidget::setTrack(std::shared_ptr<const map::TrackGeometry> geometry, bool fit) {
    geometry_ = std::move(geometry);
    trackTiles_->setGeometry(geometry_);
    if (fit) {
        viewport_.fit(geometry_->bounds(), kFitPadding);
    }
    moved();
}

// A nullopt template turns background tiles off. moved() then re-requests tiles for the current
// view under the new source.
void TrackMapWidget::setTileTemplate(std::optional<map::TileUrlTemplate> tiles) {
    tiles_->setTemplate(std::move(tiles));
    moved();
}

// The fix must lie at least kCursorInset pixels inside each edge. For example, on an 800 x 600
// view a fix at x = 790 fails the test because 790 > 784, so the map is recentred on it and tiles
// are fetched. A fix already inside, or a row with no position, only causes a repaint.
void TrackMapWidget::setCursorRow(std::optional<std::uint32_t> row) {
    cursorRow_ = row;
    if (geometry_ && row) {
        if (const auto fix = geometry_->positionOfRow(*row)) {
            const map::ScreenPoint at = viewport_.toScreen(*fix);
            const bool inside = at.x >= kCursorInset && at.y >= kCursorInset &&
                                at.x <= viewport_.width() - kCursorInset &&
                                at.y <= viewport_.height() - kCursorInset;
            if (!inside) {
                viewport_.setCentre(*fix);
                moved();
                return;
            }
        }
    }
    update();
}

void TrackMapWidget::setDistanceUnit(int unit) {
    unit_ = unit;
    update();
}

void TrackMapWidget::fitToView() {
    if (geometry_) {
        viewport_.fit(geometry_->bounds(), kFitPadding);
        moved();
    }
}

QPoint TrackMapWidget::pixelOf(map::WorldPoint point) const {
    return toQt(viewport_.toScreen(point)).toPoint();
}

// The lines count as drawn when every visible tile is in the cache, including cached null tiles
// that hold no line. With no geometry, nothing is owed. With tiles turned off, the background owes
// nothing either.
bool TrackMapWidget::complete() const {
    const std::vector<map::TileId> shown = map::visibleTiles(viewport_);
    const bool linesDrawn =
        !geometry_ || std::all_of(shown.begin(), shown.end(), [this](const map::TileId& tile) {
            return trackTiles_->ready(tile);
        });
    return linesDrawn && (!tiles_->enabled() || tiles_->idle());
}

void TrackMapWidget::moved() {
    // Before the first view arrives the map has nothing to show: nothing is fetched for it.
    if (geometry_) {
        const std::vector<map::TileId> shown = map::visibleTiles(viewport_);
        tiles_->request(shown);
        trackTiles_->request(shown);
    }
    update();
    // Completion is checked at once because a view whose tiles are all cached already, such as
    // after panning back, gets no later arrival signal that would report it.
    emit viewportChanged();
    if (complete()) {
        emit drawingComplete();
    }
}

void TrackMapWidget::pieceArrived() {
    update();
    if (complete()) {
        emit drawingComplete();
    }
}

// Layers are painted bottom to top, so each one covers the one before it. The TileImages stays
// empty when tiles are off, and paintGround takes that as a request for the graticule instead.
void TrackMapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render::TileImages tileImages;
    if (tiles_->enabled()) {
        tileImages = [this](map::TileId tile) { return tiles_->image(tile); };
    }
    render::paintGround(painter, viewport_, tileImages);
    if (geometry_) {
        const map::ScreenPoint corner = viewport_.origin();
        for (const map::TileId& tile : map::visibleTiles(viewport_)) {
            // A tile not yet drawn has no image, and a tile without lines holds a null one; both
            // are skipped. A tile is placed at its world pixel minus the view origin: with
            // 256-pixel tiles, x = 10 and origin.x = 2600 land at x = -40.
            if (const QImage* lines = trackTiles_->image(tile); lines && !lines->isNull()) {
                painter.drawImage(
                    QPointF(tile.x * map::kTileSize - corner.x, tile.y * map::kTileSize - corner.y),
                    *lines);
            }
        }
        render::paintMarkers(painter, viewport_, *geometry_);
        if (cursorRow_) {
            if (const auto fix = geometry_->positionOfRow(*cursorRow_)) {
                render::paintCursor(painter, viewport_, *fix);
            }
        }
    }
    render::paintScaleBar(painter, viewport_, unit_);
    if (tiles_->enabled()) {
        render::paintAttribution(painter, viewport_);
    }
}

// The viewport's width is zero until the first resize. A geometry set before the widget had a size
// is therefore fitted once. Later resizes keep the current zoom and centre.
void TrackMapWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool first = viewport_.width() == 0;
    viewport_.setSize(width(), height());
    if (first && geometry_) {
        viewport_.fit(geometry_->bounds(), kFitPadding);
    }
    moved();
}

// Only the left button starts a press. Other buttons leave the press and drag state as they were.
void TrackMapWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
        lastDrag_ = *pressedAt_;
        dragging_ = false;
    }
}

// pointerMoved is emitted on every move, whether dragging or not. The slack is a Manhattan
// distance: a move of (2, 1) sums to 3 and is still a click, while (3, 1) sums to 4 and starts a
// drag. The first pan step is measured from the press point, so the place grabbed stays under the
// pointer.
void TrackMapWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit pointerMoved(map::unproject(
        viewport_.toWorld({static_cast<double>(at.x()), static_cast<double>(at.y())})));
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    if (!dragging_ && (at - *pressedAt_).manhattanLength() < kClickSlack) {
        return;
    }
    if (!dragging_) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
    const QPoint step = at - lastDrag_;
    lastDrag_ = at;
    panBy(step);
}

// Only a release that ends a tracked left press counts. Without a drag, the click is taken at the
// press point rather than the release point.
void TrackMapWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_) {
        return;
    }
    if (!dragging_) {
        click(*pressedAt_);
    }
    pressedAt_.reset();
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
}

// reach turns the pixel radius into world units: with scale 65536, reach is 12 / 65536, about
// 0.000183.
void TrackMapWidget::click(QPoint at) {
    if (!geometry_) {
        return;
    }
    const map::WorldPoint place =
        viewport_.toWorld({static_cast<double>(at.x()), static_cast<double>(at.y())});
    const double reach = kPickRadius / viewport_.scale();
    // Markers lie on top of the line: a click on one means its photo.
    if (const auto photo = geometry_->photoNear(place, reach)) {
        emit photoClicked(*photo);
    } else if (const auto row = geometry_->nearestRow(place, reach)) {
        emit fixClicked(*row);
    }
}

void TrackMapWidget::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120; touchpads send smaller steps that add up to one.
    wheelAngle_ += event->angleDelta().y();
    // Integer division truncates toward zero and the remainder is kept with its sign. Three
    // touchpad steps of 40 make one notch and leave 0. An angle of -130 gives one notch out and
    // leaves -10 for the next event.
    const int notches = wheelAngle_ / 120;
    if (notches == 0) {
        return;
    }
    wheelAngle_ -= notches * 120;
    zoomBy(notches, event->position().toPoint());
}

void TrackMapWidget::keyPressEvent(QKeyEvent* event) {
    // The pan step is an eighth of the longer side: 800 x 600 gives 100 pixels. The Left key pans
    // by +step, which moves the picture right and brings in what lay to the left.
    const QPoint centre(width() / 2, height() / 2);
    const int step = std::max(width(), height()) / 8;
    switch (event->key()) {
        case Qt::Key_Plus:
        // On many keyboards, '=' is the unshifted '+' key.
        case Qt::Key_Equal:
            zoomBy(1, centre);
            break;
        case Qt::Key_Minus:
            zoomBy(-1, centre);
            break;
        case Qt::Key_Left:
            panBy({step, 0});
            break;
        case Qt::Key_Right:
            panBy({-step, 0});
            break;
        case Qt::Key_Up:
            panBy({0, step});
            break;
        case Qt::Key_Down:
            panBy({0, -step});
            break;
        default:
            // Unhandled keys go to QWidget, so they can propagate to the parent.
            QWidget::keyPressEvent(event);
    }
}

void TrackMapWidget::panBy(QPoint step) {
    viewport_.panBy(step.x(), step.y());
    moved();
}

// The target level is the current zoom plus steps. Any limit on the zoom level is left to the
// viewport.
void TrackMapWidget::zoomBy(int steps, QPoint around) {
    viewport_.zoomAround({static_cast<double>(around.x()), static_cast<double>(around.y())},
                         viewport_.zoom() + steps);
    moved();
}

void TrackMapWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A null place clears the window's coordinate readout when the pointer leaves the map.
    emit pointerMoved(std::nullopt);
}

}  // namespace corvane::app
