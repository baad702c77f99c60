#include "thumbnail_loader.h"

#include <QMetaObject>

#include <algorithm>

#include "image_decode.h"

namespace corvane::app {

namespace {

// Every core: the window itself does little while photos decode, and the first screen of a
// folder of camera photos waits on these decodes.
int decodingThreads() {
    return std::max(1, QThread::idealThreadCount());
}

}  // namespace

ThumbnailLoader::ThumbnailLoader(QSize box, QObject* parent) : QObject(parent), box_(box) {
    pool_.setMaxThreadCount(decodingThreads());
}

ThumbnailLoader::~ThumbnailLoader() {
    stop();
}

void ThumbnailLoader::setPaths(const QStringList& paths) {
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        paths_ = paths;
        states_.assign(static_cast<std::size_t>(paths.size()), RowState::Waiting);
        priority_.clear();
        nextInOrder_ = 0;
    }
    startWorkers();
}

void ThumbnailLoader::prioritise(int row) {
    {
        const std::lock_guard lock(mutex_);
        if (row < 0 || row >= static_cast<int>(states_.size()) ||
            states_[static_cast<std::size_t>(row)] != RowState::Waiting) {
            return;
        }
        priority_.push_back(row);
    }
    startWorkers();
}

void ThumbnailLoader::stop() {
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        paths_.clear();
        states_.clear();
        priority_.clear();
    }
    pool_.waitForDone();
}

void ThumbnailLoader::startWorkers() {
    const std::lock_guard lock(mutex_);
    const int wanted = std::min(pool_.maxThreadCount(), static_cast<int>(states_.size()));
    for (; workers_ < wanted; ++workers_) {
        pool_.start([this] { work(); });
    }
}

int ThumbnailLoader::takeRow(QString& path, quint64& generation) {
    const std::lock_guard lock(mutex_);
    const auto take = [&](int row) {
        auto& state = states_[static_cast<std::size_t>(row)];
        if (state != RowState::Waiting) {
            return false;
        }
        state = RowState::Taken;
        path = paths_[row];
        generation = generation_;
        return true;
    };
    while (!priority_.empty()) {
        const int row = priority_.front();
        priority_.pop_front();
        if (take(row)) {
            return row;
        }
    }
    while (nextInOrder_ < static_cast<int>(states_.size())) {
        const int row = nextInOrder_++;
        if (take(row)) {
            return row;
        }
    }
    // Counted down under the same lock that startWorkers counts up under, so a row queued now
    // always finds a worker.
    --workers_;
    return -1;
}

void ThumbnailLoader::work() {
    QString path;
    quint64 generation = 0;
    for (int row = takeRow(path, generation); row >= 0; row = takeRow(path, generation)) {
        const QImage thumbnail = decodeThumbnail(path, box_);
        QMetaObject::invokeMethod(
            this,
            [this, row, generation, thumbnail] {
                // A result for a list that has since been replaced belongs to nobody.
                bool current = false;
                {
                    const std::lock_guard lock(mutex_);
                    current = generation == generation_;
                }
                if (current) {
                    emit loaded(row, thumbnail);
                }
            },
            Qt::QueuedConnection);
    }
}

}  // namespace corvane::app
