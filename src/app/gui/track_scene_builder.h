#pragma once

#include <QFutureWatcher>
#include <QObject>

#include <memory>
#include <vector>

#include "map/profile_series.h"
#include "map/track_geometry.h"
#include "map/track_sample.h"

namespace corvane::app {

// What the track window draws of one view: the map's geometry and the profile's series.
struct TrackScene {
    std::shared_ptr<const map::TrackGeometry> geometry;
    std::shared_ptr<const map::ProfileSeries> profile;
};

// Projects a copy of the view and measures its profile on a worker: a million fixes take longer
// than a frame. Only the latest view is delivered; one that arrives while another is being
// worked on replaces it.
class TrackSceneBuilder : public QObject {
    Q_OBJECT

public:
    explicit TrackSceneBuilder(QObject* parent = nullptr);
    ~TrackSceneBuilder() override;

    void build(std::vector<map::TrackSample> samples);
    // A view was handed over and its scene is not delivered yet.
    bool busy() const { return building_ || hasPending_; }

signals:
    void built(const corvane::app::TrackScene& scene);

private:
    void startNext();

    QFutureWatcher<TrackScene> watcher_;
    std::vector<map::TrackSample> pending_;
    bool hasPending_ = false;
    // Until the finished signal is handled: the future may have ended before it arrives.
    bool building_ = false;
};

}  // namespace corvane::app
