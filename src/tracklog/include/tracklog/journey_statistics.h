#pragma once

#include <cstdint>
#include <string>

#include "tracklog/date_time.h"
#include "tracklog/pending_distances.h"
#include "tracklog/track_point.h"

namespace corvane {

// -99999 marks a missing value: the whole-number speed of a fix that has none.
inline constexpr std::int32_t kMissingValue = -99999;
// The lowest altitude before any altitude counted.
inline constexpr std::int32_t kNoMinAltitude = 99999;

// A duration as "hours:minutes:seconds" without leading zeros ("51:4:5"); "00:00:00" for 0 or
// less. The hours run on past a day, in 64 bits, so very long views never wrap.
std::string TimeSpend(std::int64_t seconds);
// seconds / 3600, or 0 when seconds is 0 or less.
double TimeSpendInHour(std::int64_t seconds);

// What the statistics panel describes, collected one accepted fix at a time in time order.
// A default-constructed value is the reset state. The distances are measured all at once:
// totalDistance and avgSpeed are complete after settleDistances.
struct JourneyStatistics {
    // In the distance unit the fixes were added with (GeoDistance's unit).
    long double totalDistance = 0;
    std::int64_t totalSeconds = 0;
    // One second per moving fix after the first accepted fix.
    std::int64_t movedFixCount = 0;
    std::int32_t avgSpeed = 0;
    std::int32_t maxSpeed = 0;
    std::int32_t maxAltitude = 0;
    std::int32_t minAltitude = kNoMinAltitude;
    // False while no fix had a readable altitude: the panel then shows neither height.
    bool hasAltitude = false;
    // True once a time difference was added: the texts then leave their reset form "0:0:0".
    bool timeCounted = false;

    DateTime prevFixTime;
    PendingDistances positions;
    int distanceUnit = 0;
    // The average speed waits for the distance: it is the total as it stood after the positions
    // up to the last moving fix (a mark of positions), per hour of the moved time.
    bool avgSpeedPending = false;
    std::size_t avgSpeedMark = 0;

    std::string totalTimeText() const;
    std::string movedTimeText() const;
};

// The whole-number speed of a fix (rounded half to even), kMissingValue when it has none.
std::int32_t wholeSpeed(const TrackPoint& fix);

// Adds one accepted fix; unit is the distance unit of GeoDistance (the MesureUnit setting).
void JourneyStatistic(JourneyStatistics& statistics, const TrackPoint& fix, int unit);

// Measures the distances of the positions added so far into totalDistance and completes avgSpeed.
void settleDistances(JourneyStatistics& statistics);

// Rounds the total distance to two decimals, halves to the even neighbour, once all fixes are in.
void roundTotalDistance(JourneyStatistics& statistics);

}  // namespace corvane
