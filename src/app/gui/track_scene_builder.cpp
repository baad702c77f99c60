/*
 * Builds a TrackScene, the map geometry plus the profile series, on Qt's global thread pool, with
 * at most one build running and one waiting. build() stores the samples as pending and starts them
 * only when no build is running. When a run finishes while a newer view is pending, its result is
 * dropped and the newer view is built, so only the latest view reaches built.
 */
#include "track_scene_builder.h"

#include <QtConcurrent/QtConcurrentRun>

namespace corvane::app {

namespace {

TrackScene buildScene(const std::vector<map::TrackSample>& samples) {
    return {std::make_shared<const map::TrackGeometry>(samples),
            std::make_shared<const map::ProfileSeries>(samples)};
}

}  // namespace

TrackSceneBuilder::TrackSceneBuilder(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<TrackScene>::finished, this, [this] {
        // A newer view makes this result stale: build that one instead of showing it.
        if (hasPending_) {
            startNext();
        } else {
            building_ = false;
            emit built(watcher_.result());
        }
    });
}

TrackSceneBuilder::~TrackSceneBuilder() {
    // A running build is waited for, so the watcher is not destroyed with work still in flight.
    watcher_.waitForFinished();
}

void TrackSceneBuilder::build(std::vector<map::TrackSample> samples) {
    pending_ = std::move(samples);
    hasPending_ = true;
    if (!watcher_.isRunning()) {
        startNext();
    }
}

void TrackSceneBuilder::startNext() {
    hasPending_ = false;
    building_ = true;
    // The pending samples move into the task. clear() then returns pending_ to a known empty state
    // after the move.
    watcher_.setFuture(QtConcurrent::run(buildScene, std::move(pending_)));
    pending_.clear();
}

}  // namespace corvane::app
