#pragma once

#include <QByteArray>
#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

#include "map/tile_range.h"
#include "map/tile_url_template.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace corvane::render {

// Fetches map tiles on the event loop (never blocking it) and keeps them: decoded in memory for
// this run, as HTTP responses on disk across runs. It follows the usage rules of public tile
// servers: a User-Agent that names the program and its version, at most two requests at a time,
// only the tiles a picture shows (no fetching ahead), and the server's cache headers (a fresh
// tile comes from the disk, a stale one is revalidated). When a tile cannot be fetched (offline,
// server error) the copy on disk is used however old it is; a tile with neither stays missing and
// is asked for again only after a while. Failures are reported as text, never as a dialog.
class TileLoader : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Where the responses are kept; defaultCacheFolder() when empty.
        QString cacheFolder;
        qint64 cacheBytes = 200LL * 1024 * 1024;
        int connections = 2;
        int timeoutMilliseconds = 20000;
        // How long a tile that could not be had is left alone.
        int retryMilliseconds = 60000;
    };

    // corvane/tiles in the user's cache folder (XDG_CACHE_HOME or ~/.cache).
    static QString defaultCacheFolder();
    // "Corvane/<version> (...)": how servers tell this program's requests apart.
    static QByteArray userAgent();

    explicit TileLoader(Options options, QObject* parent = nullptr);
    explicit TileLoader(QObject* parent = nullptr) : TileLoader(Options(), parent) {}
    ~TileLoader() override;

    // Tiles come from this address from now on; none turns them off. Tiles of the former
    // address are forgotten (the disk keeps them).
    void setTemplate(std::optional<map::TileUrlTemplate> tiles);
    bool enabled() const { return template_.has_value(); }
    const std::optional<map::TileUrlTemplate>& urlTemplate() const { return template_; }

    // The tile's image when it has arrived; null otherwise. Valid until the next arrival.
    const QImage* image(map::TileId tile) const;
    // The tiles a picture shows, most wanted first: those not at hand are fetched. Tiles asked
    // for before and not started yet are dropped, so a map that moved on asks nothing it no
    // longer shows.
    void request(const std::vector<map::TileId>& tiles);
    // Nothing waiting and nothing under way.
    bool idle() const { return waiting_.empty() && running_.isEmpty(); }

    // Requests sent so far (each retry from the disk copy counts too): for tests and the status.
    int requestsSent() const { return requestsSent_; }

signals:
    void tileArrived(corvane::map::TileId tile);
    void tileFailed(corvane::map::TileId tile, const QString& reason);
    // The last running request ended and none waits.
    void becameIdle();

private:
    void startWaiting();
    // With the reason the network failed, the disk's copy is asked for instead.
    void fetch(map::TileId tile, const std::optional<QString>& networkFailure);
    void finished(QNetworkReply* reply, map::TileId tile,
                  const std::optional<QString>& networkFailure);

    Options options_;
    QNetworkAccessManager* network_;
    std::optional<map::TileUrlTemplate> template_;
    QCache<quint64, QImage> images_;
    QHash<quint64, QNetworkReply*> running_;
    std::deque<map::TileId> waiting_;
    QHash<quint64, QDeadlineTimer> failedUntil_;
    int requestsSent_ = 0;
};

}  // namespace corvane::render
