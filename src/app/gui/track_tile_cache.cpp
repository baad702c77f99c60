/*
 * Draws track lines into transparent tile images on a private thread pool and keeps them in a
 * QCache whose costs are in kilobytes. request() starts one worker per missing tile and records a
 * shared cancel flag for it in drawing_. Flags for tiles no longer asked for are raised, so jobs
 * that have not started return without drawing. Each worker posts its image back to this object's
 * thread with a queued call to finished(). finished() drops results older than the latest
 * setGeometry, and otherwise caches the image and emits tileReady.
 */
#include "track_tile_cache.h"

#include <QPainter>

#include <algorithm>

#include "track_painter.h"

namespace corvane::app {

namespace {

// About 200 full tiles of 256 x 256.
constexpr int kCacheKilobytes = 50 * 1024;

// Only the geometry's overall bounds are tested. When they miss the widened tile, a null image is
// returned and cached as "drawn, empty". The margin is 4 pixels in world units at this zoom.
QImage drawTile(const map::TrackGeometry& geometry, map::TileId tile) {
    const map::WorldBounds bounds = map::tileBounds(tile);
    const double scale = map::worldPixels(tile.zoom);
    // Lines within a pen's width of the tile still paint into it.
    const double margin = 4 / scale;
    const map::WorldBounds reach{bounds.left - margin, bounds.top - margin, bounds.right + margin,
                                 bounds.bottom + margin};
    if (!geometry.bounds().intersects(reach)) {
        return {};
    }
    QImage image(map::kTileSize, map::kTileSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The origin passed is the tile's top-left world pixel, so the lines land in tile-local
    // coordinates.
    render::paintTrackLines(painter, geometry, tile.zoom,
                            QPointF(tile.x * map::kTileSize, tile.y * map::kTileSize),
                            QSizeF(map::kTileSize, map::kTileSize));
    painter.end();
    return image;
}

}  // namespace

TrackTileCache::TrackTileCache(QObject* parent) : QObject(parent), tiles_(kCacheKilobytes) {
    // The window's thread keeps a core to itself; the drawing may use the others.
    workers_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

// Raising every flag makes queued jobs skip drawing. Waiting then lets running jobs, which capture
// this, end before the object goes.
TrackTileCache::~TrackTileCache() {
    for (const auto& cancelled : std::as_const(drawing_)) {
        cancelled->store(true);
    }
    workers_.waitForDone();
}

void TrackTileCache::setGeometry(std::shared_ptr<const map::TrackGeometry> geometry) {
    geometry_ = std::move(geometry);
    // finished() compares results against this counter, so tiles of the replaced geometry that are
    // already being drawn are ignored when they land.
    ++generation_;
    tiles_.clear();
    for (const auto& cancelled : std::as_const(drawing_)) {
        cancelled->store(true);
    }
    drawing_.clear();
}

bool TrackTileCache::ready(map::TileId tile) const {
    return tiles_.contains(map::tileKey(tile));
}

const QImage* TrackTileCache::image(map::TileId tile) const {
    return tiles_.object(map::tileKey(tile));
}

void TrackTileCache::request(const std::vector<map::TileId>& tiles) {
    if (!geometry_) {
        return;
    }
    // This map becomes drawing_. A tile that is already running keeps its old flag, so it does not
    // get a second job.
    QHash<quint64, std::shared_ptr<std::atomic<bool>>> stillWanted;
    for (const map::TileId& tile : tiles) {
        const quint64 key = map::tileKey(tile);
        if (tiles_.contains(key)) {
            continue;
        }
        if (const auto running = drawing_.find(key); running != drawing_.end()) {
            stillWanted.insert(key, running.value());
            continue;
        }
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        stillWanted.insert(key, cancelled);
        // The worker holds its own copy of the geometry's shared pointer, so the geometry outlives
        // a later setGeometry. The cancel flag is checked only before drawing starts.
        workers_.start([this, geometry = geometry_, generation = generation_, tile, cancelled] {
            if (cancelled->load()) {
                return;
            }
            QImage image = drawTile(*geometry, tile);
            QMetaObject::invokeMethod(
                this,
                [this, generation, tile, image = std::move(image)]() mutable {
                    finished(generation, tile, std::move(image));
                },
                Qt::QueuedConnection);
        });
    }
    // What the map no longer shows and has not started is not drawn.
    for (auto it = drawing_.cbegin(); it != drawing_.cend(); ++it) {
        if (!stillWanted.contains(it.key())) {
            it.value()->store(true);
        }
    }
    drawing_ = std::move(stillWanted);
}

void TrackTileCache::waitForWorkers() {
    workers_.waitForDone();
}

void TrackTileCache::finished(quint64 generation, map::TileId tile, QImage image) {
    if (generation != generation_) {
        return;
    }
    const quint64 key = map::tileKey(tile);
    drawing_.remove(key);
    // A 256 x 256 ARGB32 tile is 262144 bytes, which costs 256 here, so 51200 fits about 200 of
    // them. A null tile costs 1 so that it still takes a cache slot.
    const int kilobytes = image.isNull() ? 1 : static_cast<int>(image.sizeInBytes() / 1024);
    tiles_.insert(key, new QImage(std::move(image)), kilobytes);
    emit tileReady(tile);
}

}  // namespace corvane::app
