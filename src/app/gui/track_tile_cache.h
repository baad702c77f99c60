#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

#include "map/tile_range.h"
#include "map/track_geometry.h"

namespace corvane::app {

// The journey lines cut into transparent tiles of the map's grid, drawn on workers and kept: a
// frame then only places finished tiles, however many fixes the view holds, and a pan draws
// only the tiles that come into sight. A tile without any line costs no image.
class TrackTileCache : public QObject {
    Q_OBJECT

public:
    explicit TrackTileCache(QObject* parent = nullptr);
    ~TrackTileCache() override;

    // Forgets every tile; tiles still being drawn for the former geometry are thrown away.
    void setGeometry(std::shared_ptr<const map::TrackGeometry> geometry);

    // Whether the tile is drawn; image is then the tile (null when it holds no line).
    bool ready(map::TileId tile) const;
    const QImage* image(map::TileId tile) const;
    // The tiles a frame shows, most wanted first: the missing ones are drawn. Tiles asked for
    // before that are not shown any more and have not started are dropped.
    void request(const std::vector<map::TileId>& tiles);
    // Waits until no tile is being drawn (tests and benchmarks).
    void waitForWorkers();

signals:
    void tileReady(corvane::map::TileId tile);

private:
    struct Job;
    void finished(quint64 generation, map::TileId tile, QImage image);

    std::shared_ptr<const map::TrackGeometry> geometry_;
    // Raised by every new geometry, so late tiles of an old one are recognised.
    quint64 generation_ = 0;
    QCache<quint64, QImage> tiles_;
    QHash<quint64, std::shared_ptr<std::atomic<bool>>> drawing_;
    QThreadPool workers_;
};

}  // namespace corvane::app
