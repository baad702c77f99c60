/*
 * Fetches tiles through a network manager whose disk cache outlives the run, and keeps decoded
 * images in a cost-limited memory cache keyed by tileKey. request queues the tiles that are not
 * held, not under way and not inside a failure's wait, and startWaiting starts them up to the
 * connection limit. finished decodes a reply; on any failure it asks once more for the disk's
 * copy, and it records a retry deadline only when that fails too. Each ending starts the next
 * waiting tile and reports when nothing is left. setTemplate resets all of this when the address
 * changes.
 */
#include "tile_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>

namespace corvane::render {

namespace {

// Decoded tiles kept in memory, in kilobytes: about 380 tiles of 256 x 256, several screens.
constexpr int kMemoryKilobytes = 96 * 1024;

}  // namespace

QString TileLoader::defaultCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/corvane/tiles");
}

QByteArray TileLoader::userAgent() {
    // The version comes from the CORVANE_VERSION macro, joined to the literals at compile time.
    return QByteArrayLiteral("Corvane/" CORVANE_VERSION " (GPS track logger companion)");
}

// The memory cache's capacity is kMemoryKilobytes, measured against the kilobyte cost that
// finished gives each image.
TileLoader::TileLoader(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      network_(new QNetworkAccessManager(this)),
      images_(kMemoryKilobytes) {
    // The disk cache is a child of the network manager and is destroyed with it.
    auto* disk = new QNetworkDiskCache(network_);
    disk->setCacheDirectory(options_.cacheFolder.isEmpty() ? defaultCacheFolder()
                                                           : options_.cacheFolder);
    disk->setMaximumCacheSize(options_.cacheBytes);
    network_->setCache(disk);
}

TileLoader::~TileLoader() {
    // Replies finishing during destruction must not reach a half-destroyed loader.
    for (QNetworkReply* reply : std::as_const(running_)) {
        reply->disconnect(this);
        reply->abort();
    }
}

void TileLoader::setTemplate(std::optional<map::TileUrlTemplate> tiles) {
    const auto text = [](const std::optional<map::TileUrlTemplate>& t) {
        return t ? t->text() : std::string();
    };
    // Templates with the same text count as the same, and the queues and caches are left
    // untouched.
    if (text(tiles) == text(template_)) {
        return;
    }
    template_ = std::move(tiles);
    // Waiting tiles, running replies, images and failure deadlines all belong to the old address
    // and are dropped; each reply is disconnected first, so its finished never runs.
    waiting_.clear();
    for (QNetworkReply* reply : std::as_const(running_)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    running_.clear();
    images_.clear();
    failedUntil_.clear();
}

// Looks the tile up in the memory cache; a later insert may evict this image and free it.
const QImage* TileLoader::image(map::TileId tile) const {
    return images_.object(map::tileKey(tile));
}

void TileLoader::request(const std::vector<map::TileId>& tiles) {
    // Each call replaces the queue with the new list, in the list's order.
    waiting_.clear();
    if (!template_) {
        return;
    }
    for (const map::TileId& tile : tiles) {
        const quint64 key = map::tileKey(tile);
        if (images_.contains(key) || running_.contains(key)) {
            continue;
        }
        // A tile whose retry deadline has not passed is not asked for again.
        if (const auto failed = failedUntil_.constFind(key);
            failed != failedUntil_.cend() && !failed->hasExpired()) {
            continue;
        }
        waiting_.push_back(tile);
    }
    startWaiting();
}

void TileLoader::startWaiting() {
    // Running replies, retries from the disk included, count against options_.connections.
    while (!waiting_.empty() && running_.size() < options_.connections) {
        const map::TileId tile = waiting_.front();
        waiting_.pop_front();
        fetch(tile, std::nullopt);
    }
}

void TileLoader::fetch(map::TileId tile, const std::optional<QString>& networkFailure) {
    // Reached only with template_ set, since request returns without one and setTemplate empties
    // the queue.
    QNetworkRequest request(QUrl(QString::fromStdString(template_->url(tile)), QUrl::StrictMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setTransferTimeout(options_.timeoutMilliseconds);
    // PreferNetwork lets the disk cache answer while the server's headers call the copy fresh
    // and revalidates it when stale; AlwaysCache takes whatever copy there is.
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute,
        networkFailure ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = network_->get(request);
    ++requestsSent_;
    running_.insert(map::tileKey(tile), reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, tile, networkFailure] { finished(reply, tile, networkFailure); });
}

void TileLoader::finished(QNetworkReply* reply, map::TileId tile,
                          const std::optional<QString>& networkFailure) {
    // The reply is deleted later rather than now, since this runs inside its finished signal.
    reply->deleteLater();
    const quint64 key = map::tileKey(tile);
    running_.remove(key);
    QImage image;
    const bool received = reply->error() == QNetworkReply::NoError;
    if (received && image.loadFromData(reply->readAll())) {
        // Integer division rounds down and one is added, so even a tiny image costs at least one
        // kilobyte.
        const int kilobytes = static_cast<int>(image.sizeInBytes() / 1024) + 1;
        images_.insert(key, new QImage(std::move(image)), kilobytes);
        failedUntil_.remove(key);
        emit tileArrived(tile);
    } else if (!networkFailure) {
        // Offline, or the server failed: an old copy on disk is better than nothing.
        fetch(tile, received ? tr("the server sent no image") : reply->errorString());
        // The retry has just taken the slot that was freed, so no waiting tile is started and
        // idleness is not reported.
        return;
    } else {
        // The disk copy failed too: request skips the tile until retryMilliseconds pass, and the
        // network's reason is the one reported.
        failedUntil_.insert(key, QDeadlineTimer(options_.retryMilliseconds));
        emit tileFailed(tile, *networkFailure);
    }
    startWaiting();
    if (idle()) {
        emit becameIdle();
    }
}

}  // namespace corvane::render
