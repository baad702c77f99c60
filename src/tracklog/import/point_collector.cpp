#include "point_collector.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "import_error.h"
#include "tracklog/geo_distance.h"
#include "tracklog/value_text.h"

namespace corvane::import {

namespace {

constexpr double kSecondsPerHour = 3600;

bool isOnTheGlobe(double latitude, double longitude) {
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

}  // namespace

void PointCollector::SpeedFiller::fill(Record* records, std::size_t count) {
    for (Record* record = records; record != records + count; ++record) {
        if (record->journey == 0) {
            continue;
        }
        const Record* previous = previous_;
        if (std::isnan(record->speedKmh) && previous != nullptr &&
            previous->journey == record->journey && previous->utcSeconds != 0 &&
            record->utcSeconds > previous->utcSeconds) {
            const long double kilometres =
                GeoDistance(kUnitKilometres, previous->latitude, previous->longitude,
                            record->latitude, record->longitude);
            const double hours =
                static_cast<double>(record->utcSeconds - previous->utcSeconds) / kSecondsPerHour;
            record->speedKmh = static_cast<double>(kilometres) / hours;
        }
        previous_ = record;
    }
}

// Takes whole chunks of records in order and fills their speeds while the reader goes on.
class PointCollector::SpeedThread {
public:
    SpeedThread() : thread_([this] { run(); }) {}
    ~SpeedThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void hand(Record* records, std::size_t count) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back({records, count});
        }
        changed_.notify_all();
    }
    // Waits until every record handed over has its speed.
    void drain() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return pending_.empty() && !busy_; });
    }

private:
    struct Stretch {
        Record* records;
        std::size_t count;
    };

    void run() {
        SpeedFiller filler;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
            if (stopping_) {
                return;
            }
            const Stretch stretch = pending_.front();
            pending_.pop_front();
            busy_ = true;
            lock.unlock();
            filler.fill(stretch.records, stretch.count);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Stretch> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

PointCollector::PointCollector() = default;
PointCollector::~PointCollector() = default;

void PointCollector::workOutSpeedsAside() {
    assert(size_ == 0);
    speedThread_ = std::make_unique<SpeedThread>();
}

void PointCollector::add(const FoundPoint& point, std::int32_t journey) {
    if (!isOnTheGlobe(point.latitude, point.longitude)) {
        throw ContentError("latitude " + formatFloat(point.latitude) + " and longitude " +
                           formatFloat(point.longitude) + " lie outside the globe");
    }
    if (size_ % kChunkRecords == 0) {
        chunks_.push_back(std::make_unique_for_overwrite<Record[]>(kChunkRecords));
    }
    Record& record = at(size_++);
    record = {point.time.seconds(), point.latitude, point.longitude,
              point.speedKmh,       kNoAltitude,    journey};
    // Whole metres, as the logger's own fixes hold them; an altitude no fix can hold is none.
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    if (std::fabs(point.altitudeMetres) < kLimit) {
        record.altitude = static_cast<std::int32_t>(std::lround(point.altitudeMetres));
    }
    if (!(point.speedKmh >= 0)) {
        record.speedKmh = std::nan("");
    }
    if (speedThread_ && size_ % kChunkRecords == 0) {
        speedThread_->hand(chunks_.back().get(), kChunkRecords);
    }
}

void PointCollector::addTrackPoint(const FoundPoint& point) {
    if (segmentPending_) {
        ++journeys_;
        segmentPending_ = false;
    }
    add(point, journeys_);
}

void PointCollector::addLandmark(const FoundPoint& point) {
    add(point, 0);
}

void PointCollector::setTime(std::size_t index, DateTime time) {
    // A speed worked out already would have used the time it had.
    assert(!speedThread_);
    at(index).utcSeconds = time.seconds();
}

void PointCollector::finish(int hourOffset, ImportedLog& log) {
    if (speedThread_) {
        if (size_ % kChunkRecords != 0) {
            speedThread_->hand(chunks_.back().get(), size_ % kChunkRecords);
        }
        speedThread_->drain();
        speedThread_.reset();
    } else {
        // Here only once every time is known: KML gives some after their points.
        SpeedFiller speeds;
        for (std::size_t first = 0; first < size_; first += kChunkRecords) {
            speeds.fill(&at(first), std::min(kChunkRecords, size_ - first));
        }
    }
    const LetterText north("N"), south("S"), east("E"), west("W");
    const std::int64_t offsetSeconds = std::int64_t{hourOffset} * 3600;
    std::vector<TrackPoint> fixes;
    fixes.reserve(size_);
    for (std::size_t index = 0; index < size_; ++index) {
        const Record& record = at(index);
        TrackPoint& fix = fixes.emplace_back();
        if (record.utcSeconds != 0) {
            fix.gpsDateTime = DateTime::fromSeconds(record.utcSeconds + offsetSeconds);
        } else {
            ++log.fixesWithoutTime;
        }
        fix.latitude = std::fabs(record.latitude);
        fix.ns = record.latitude < 0 ? south : north;
        fix.longitude = std::fabs(record.longitude);
        fix.ew = record.longitude < 0 ? west : east;
        if (record.altitude != kNoAltitude) {
            fix.altitude = record.altitude;
        } else {
            fix.setNull(Field::Altitude, true);
        }
        if (std::isnan(record.speedKmh)) {
            fix.setNull(Field::Speed, true);
        } else {
            fix.speed = record.speedKmh;
        }
        if (record.journey == 0) {
            fix.mode = -1;
            ++log.landmarks;
        } else {
            fix.mode = 1;
            fix.journeyIndex = record.journey;
            ++log.trackPoints;
        }
    }
    log.journeys = static_cast<std::size_t>(journeys_);
    log.fixes = std::move(fixes);
    chunks_.clear();
    size_ = 0;
}

}  // namespace corvane::import
