/*
 * Runs decodeFitted on a Qt Concurrent worker through a single QFutureWatcher, so at most one
 * decode runs and at most one request waits.
 */
#include "photo_preview_loader.h"

#include <QtConcurrent/QtConcurrentRun>

#include "image_decode.h"

namespace corvane::app {

namespace {

PhotoPreviewLoader::Preview decodePreview(const QString& path, QSize box) {
    PhotoPreviewLoader::Preview preview;
    preview.photo = decodeFitted(path, box, &preview.error);
    return preview;
}

}  // namespace

PhotoPreviewLoader::PhotoPreviewLoader(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<Preview>::finished, this, [this] {
        // A newer request makes this result stale: decode that one instead of showing it.
        if (hasPending_) {
            startNext();
        } else {
            emit loaded(watcher_.result());
        }
    });
}

PhotoPreviewLoader::~PhotoPreviewLoader() {
    // Blocks until a running decode ends, so the watcher is not destroyed while its future still
    // runs.
    watcher_.waitForFinished();
}

// Only the newest request waits. If A is decoding when B and then C arrive, C overwrites B; when A
// finishes, C starts, and neither A nor B is emitted.
void PhotoPreviewLoader::load(const QString& path, QSize box) {
    pending_ = path;
    pendingBox_ = box;
    hasPending_ = true;
    if (!watcher_.isRunning()) {
        startNext();
    }
}

void PhotoPreviewLoader::startNext() {
    hasPending_ = false;
    watcher_.setFuture(QtConcurrent::run(decodePreview, pending_, pendingBox_));
}

}  // namespace corvane::app
