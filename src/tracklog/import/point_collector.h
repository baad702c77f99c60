#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "import/track_import.h"
#include "tracklog/date_time.h"

namespace corvane::import {

// A point as a format reader finds it.
struct FoundPoint {
    DateTime time;         // UTC; null when the file gives none
    double latitude = 0;   // signed degrees
    double longitude = 0;  // signed degrees
    double altitudeMetres = std::nan("");
    double speedKmh = std::nan("");
};

// Gathers the points of a file in a compact form and turns them into fixes a chunk at a time. A
// million-point file must fit in a small memory budget: a compact record takes about half a
// fix, and each chunk of records is freed as soon as its fixes are made.
class PointCollector {
public:
    // hourOffset: added to every time, as downloads do.
    explicit PointCollector(int hourOffset = 0);
    ~PointCollector();
    PointCollector(const PointCollector&) = delete;
    PointCollector& operator=(const PointCollector&) = delete;

    // Works the speeds out and makes the fixes on a thread of their own as the points come,
    // before any is added: for large inputs whose reader never changes the time of a point it
    // added (only KML does). expectedPoints: room reserved for the fixes at once, so that they
    // are never copied; more may come.
    void makeFixesAside(std::size_t expectedPoints);

    // The next track point starts a new journey (a track segment or a route). Segments without
    // points take no journey number.
    void startSegment() { segmentPending_ = true; }
    // Throws ContentError for a position outside the globe.
    void addTrackPoint(const FoundPoint& point);
    void addLandmark(const FoundPoint& point);

    std::size_t size() const { return size_; }
    // Gives the point at index (from size() before it was added) a time found after it, as KML
    // tracks may list their times after their positions. Not with fixes made aside.
    void setTime(std::size_t index, DateTime time);

    // The fixes in file order, speeds worked out where the file gave none; empties the collector.
    void finish(ImportedLog& log);

private:
    // 40 bytes a point.
    struct Record {
        std::int64_t utcSeconds;
        double latitude;
        double longitude;
        double speedKmh;        // NaN: none
        std::int32_t altitude;  // kNoAltitude: none
        std::int32_t journey;   // 0 for landmarks
    };
    static constexpr std::int32_t kNoAltitude = INT32_MIN;
    // Records live in chunks that never move: a growing vector would copy them and touch twice
    // the memory.
    static constexpr std::size_t kChunkRecords = 1 << 16;
    using Chunk = std::unique_ptr<Record[]>;

    class FixMaker;
    class AsideThread;

    Record& at(std::size_t index) { return chunks_[index / kChunkRecords][index % kChunkRecords]; }
    void add(const FoundPoint& point, std::int32_t journey);

    int hourOffset_;
    std::unique_ptr<AsideThread> aside_;
    std::vector<Chunk> chunks_;  // those handed aside are null
    std::size_t size_ = 0;
    std::int32_t journeys_ = 0;
    bool segmentPending_ = true;
};

}  // namespace corvane::import
