#include "photo_preview_loader.h"

#include <QtConcurrent/QtConcurrentRun>

#include "image_decode.h"

namespace corvane::app {

PhotoPreviewLoader::PhotoPreviewLoader(QSize box, QObject* parent) : QObject(parent), box_(box) {
    connect(&watcher_, &QFutureWatcher<QImage>::finished, this, [this] {
        // A newer request makes this result stale: decode that one instead of showing it.
        if (hasPending_) {
            startNext();
        } else {
            emit loaded(watcher_.result());
        }
    });
}

PhotoPreviewLoader::~PhotoPreviewLoader() {
    watcher_.waitForFinished();
}

void PhotoPreviewLoader::load(const QString& path) {
    pending_ = path;
    hasPending_ = true;
    if (!watcher_.isRunning()) {
        startNext();
    }
}

void PhotoPreviewLoader::startNext() {
    hasPending_ = false;
    watcher_.setFuture(QtConcurrent::run(decodeFitted, pending_, box_));
}

}  // namespace corvane::app
