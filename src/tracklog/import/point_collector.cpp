#include "point_collector.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <optional>
#include <thread>

#include "import_error.h"
#include "tracklog/closable_queue.h"
#include "tracklog/geo_distance.h"
#include "tracklog/value_text.h"

namespace corvane::import {

namespace {

constexpr double kSecondsPerHour = 3600;

bool isOnTheGlobe(double latitude, double longitude) {
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

}  // namespace

// Turns records into fixes in file order: works out a missing speed from the distance and time
// to the track point before in the same journey, where both have times that differ; adds the
// hour offset; counts what the log holds.
class PointCollector::FixMaker {
public:
    FixMaker(int hourOffset, std::size_t expectedPoints)
        : offsetSeconds_(std::int64_t{hourOffset} * 3600) {
        fixes_.reserve(expectedPoints);
    }

    void make(Record* records, std::size_t count) {
        fillSpeeds(records, count);
        for (const Record* record = records; record != records + count; ++record) {
            addFix(*record);
        }
    }

    // Moves the fixes and their counts into log.
    void finish(ImportedLog& log) {
        log.trackPoints = trackPoints_;
        log.landmarks = landmarks_;
        log.fixesWithoutTime = fixesWithoutTime_;
        log.fixes = std::move(fixes_);
    }

private:
    static bool needsSpeed(const Record& record) {
        return record.journey != 0 && std::isnan(record.speedKmh);
    }

    // The distances along the track points of a chunk come in one walk, which works out each
    // position's trigonometry once instead of twice; a chunk that needs no speed skips it.
    void fillSpeeds(Record* records, std::size_t count) {
        if (std::none_of(records, records + count, needsSpeed)) {
            for (const Record* record = records; record != records + count; ++record) {
                if (record->journey != 0) {
                    previous_ = *record;
                }
            }
            return;
        }
        walk_.assign(1, {previous_.latitude, previous_.longitude});
        for (const Record* record = records; record != records + count; ++record) {
            if (record->journey != 0) {
                walk_.push_back({record->latitude, record->longitude});
            }
        }
        kilometres_.resize(walk_.size());
        GeoDistancesAlong(kUnitKilometres, walk_, kilometres_);
        std::size_t step = 0;
        for (Record* record = records; record != records + count; ++record) {
            if (record->journey == 0) {
                continue;
            }
            ++step;
            // The first record's stand-in has journey 0, which no track point has.
            if (std::isnan(record->speedKmh) && previous_.journey == record->journey &&
                previous_.utcSeconds != 0 && record->utcSeconds > previous_.utcSeconds) {
                const double hours =
                    static_cast<double>(record->utcSeconds - previous_.utcSeconds) /
                    kSecondsPerHour;
                record->speedKmh = kilometres_[step] / hours;
            }
            // A copy: the chunk that holds it may be freed before the next record comes.
            previous_ = *record;
        }
    }

    void addFix(const Record& record) {
        TrackPoint& fix = fixes_.emplace_back();
        if (record.utcSeconds != 0) {
            fix.gpsDateTime = DateTime::fromSeconds(record.utcSeconds + offsetSeconds_);
        } else {
            ++fixesWithoutTime_;
        }
        fix.latitude = std::fabs(record.latitude);
        fix.ns = record.latitude < 0 ? south_ : north_;
        fix.longitude = std::fabs(record.longitude);
        fix.ew = record.longitude < 0 ? west_ : east_;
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
            ++landmarks_;
        } else {
            fix.mode = 1;
            fix.journeyIndex = record.journey;
            ++trackPoints_;
        }
    }

    const LetterText north_{"N"}, south_{"S"}, east_{"E"}, west_{"W"};
    const std::int64_t offsetSeconds_;
    Record previous_{};  // the last track point
    std::vector<GeoPoint> walk_;
    std::vector<double> kilometres_;
    std::vector<TrackPoint> fixes_;
    std::size_t trackPoints_ = 0;
    std::size_t landmarks_ = 0;
    std::size_t fixesWithoutTime_ = 0;
};

// Takes whole chunks of records in order, makes their fixes and frees them while the reader goes
// on.
class PointCollector::AsideThread {
public:
    AsideThread(int hourOffset, std::size_t expectedPoints)
        : maker_(hourOffset, expectedPoints), thread_([this] { run(); }) {}
    ~AsideThread() {
        if (thread_.joinable()) {
            stretches_.abandon();
            thread_.join();
        }
    }
    AsideThread(const AsideThread&) = delete;
    AsideThread& operator=(const AsideThread&) = delete;

    void hand(Chunk records, std::size_t count) { stretches_.push({std::move(records), count}); }
    // Waits until every record handed over is a fix, and moves the fixes into log.
    void finish(ImportedLog& log) {
        stretches_.close();
        thread_.join();
        maker_.finish(log);
    }

private:
    struct Stretch {
        Chunk records;
        std::size_t count;
    };

    void run() {
        while (std::optional<Stretch> stretch = stretches_.pop()) {
            maker_.make(stretch->records.get(), stretch->count);
        }
    }

    FixMaker maker_;  // the thread's alone until finish
    ClosableQueue<Stretch> stretches_;
    std::thread thread_;
};

PointCollector::PointCollector(int hourOffset) : hourOffset_(hourOffset) {}
PointCollector::~PointCollector() = default;

void PointCollector::makeFixesAside(std::size_t expectedPoints) {
    assert(size_ == 0);
    aside_ = std::make_unique<AsideThread>(hourOffset_, expectedPoints);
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
    if (aside_ && size_ % kChunkRecords == 0) {
        aside_->hand(std::move(chunks_.back()), kChunkRecords);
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
    assert(!aside_);
    at(index).utcSeconds = time.seconds();
}

void PointCollector::finish(ImportedLog& log) {
    if (aside_) {
        if (size_ % kChunkRecords != 0) {
            aside_->hand(std::move(chunks_.back()), size_ % kChunkRecords);
        }
        aside_->finish(log);
        aside_.reset();
    } else {
        // Here only once every time is known: KML gives some after their points.
        FixMaker maker(hourOffset_, size_);
        for (std::size_t first = 0; first < size_; first += kChunkRecords) {
            Chunk& chunk = chunks_[first / kChunkRecords];
            maker.make(chunk.get(), std::min(kChunkRecords, size_ - first));
            chunk.reset();
        }
        maker.finish(log);
    }
    log.journeys = static_cast<std::size_t>(journeys_);
    chunks_.clear();
    size_ = 0;
}

}  // namespace corvane::import
