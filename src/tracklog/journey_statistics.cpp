/*
 * Accumulates a journey's statistics one fix at a time and turns them into figures and texts.
 * JourneyStatistic feeds each fix into the speed maximum, the position list, the time totals and
 * the altitude range. settleDistances then asks the positions for the distance and derives the
 * average speed from the distance up to the last moving fix. roundTotalDistance rounds the total
 * to hundredths. Every function here works only on the JourneyStatistics it is given.
 */
#include "tracklog/journey_statistics.h"

#include <cmath>
#include <limits>

#include "tracklog/value_text.h"
#include "tracklog/whole_number.h"

namespace corvane {

namespace {

constexpr std::int64_t kSecondsPerHour = 3600;

void addPosition(JourneyStatistics& statistics, const TrackPoint& fix, int unit) {
    if (fix.isNull(Field::Longitude) || fix.isNull(Field::Latitude)) {
        return;
    }
    statistics.distanceUnit = unit;
    statistics.positions.add(fix.signedLatitude(), fix.signedLongitude());
}

// Clamps to the int32 range and drops the fraction toward zero. NaN fails the first test and so
// gives the minimum.
std::int32_t truncatedToInt32(long double value) {
    constexpr long double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr long double highest = std::numeric_limits<std::int32_t>::max();
    if (!(value > lowest)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (!(value < highest)) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

void addTime(JourneyStatistics& statistics, const TrackPoint& fix, std::int32_t speed) {
    const DateTime time = fix.gpsDateTime;
    // The first fix only sets the starting time, so intervals are counted from the second fix on.
    if (statistics.prevFixTime.isNull()) {
        statistics.prevFixTime = time;
        return;
    }
    statistics.totalSeconds += statistics.prevFixTime.secondsUntil(time);
    statistics.timeCounted = true;
    if (speed > 0) {
        ++statistics.movedFixCount;
        statistics.avgSpeedPending = true;
        // Records how many positions existed at the latest moving fix, so that settleDistances can
        // take the distance up to that point.
        statistics.avgSpeedMark = statistics.positions.size();
    }
    statistics.prevFixTime = time;
}

void addAltitude(JourneyStatistics& statistics, const TrackPoint& fix) {
    if (fix.isNull(Field::Altitude) || fix.altitude == kMissingValue) {
        return;
    }
    // The first valid altitude starts both the maximum and the minimum.
    if (!statistics.hasAltitude) {
        statistics.hasAltitude = true;
        statistics.maxAltitude = fix.altitude;
        statistics.minAltitude = fix.altitude;
        return;
    }
    if (fix.altitude > statistics.maxAltitude) {
        statistics.maxAltitude = fix.altitude;
    }
    if (fix.altitude < statistics.minAltitude) {
        statistics.minAltitude = fix.altitude;
    }
}

}  // namespace

std::string TimeSpend(std::int64_t seconds) {
    if (seconds <= 0) {
        return "00:00:00";
    }
    // For 3725 seconds this gives 1 hour, 125 / 60 = 2 minutes and 5 seconds, which are joined by
    // colons.
    const std::int64_t hours = seconds / kSecondsPerHour;
    const std::int64_t minutes = seconds % kSecondsPerHour / 60;
    std::string text = formatInteger(hours);
    text += ':';
    text += formatInteger(minutes);
    text += ':';
    text += formatInteger(seconds % 60);
    return text;
}

double TimeSpendInHour(std::int64_t seconds) {
    return seconds <= 0 ? 0.0 : static_cast<double>(seconds) / kSecondsPerHour;
}

std::string JourneyStatistics::totalTimeText() const {
    return timeCounted ? TimeSpend(totalSeconds) : "0:0:0";
}

std::string JourneyStatistics::movedTimeText() const {
    // Here each moving fix counts as one second.
    return movedFixCount > 0 ? TimeSpend(movedFixCount) : "0:0:0";
}

std::int32_t wholeSpeed(const TrackPoint& fix) {
    if (fix.isNull(Field::Speed)) {
        return kMissingValue;
    }
    return roundedInt32(fix.speed).value_or(kMissingValue);
}

void JourneyStatistic(JourneyStatistics& statistics, const TrackPoint& fix, int unit) {
    const std::int32_t speed = wholeSpeed(fix);
    if (speed > statistics.maxSpeed) {
        statistics.maxSpeed = speed;
    }
    addPosition(statistics, fix, unit);
    addTime(statistics, fix, speed);
    addAltitude(statistics, fix);
}

void settleDistances(JourneyStatistics& statistics) {
    const long double distanceAtMark = statistics.positions.settle(
        statistics.distanceUnit, statistics.totalDistance, statistics.avgSpeedMark);
    // The moved-fix count last changed at the mark, so it is the count the average speed needs.
    const double hours = TimeSpendInHour(statistics.movedFixCount);
    // The average keeps its old value when no fix has moved since the last settle or no moving
    // time is counted. Resetting the flag and the mark afterwards makes the next stretch start
    // afresh.
    if (statistics.avgSpeedPending && hours > 0) {
        statistics.avgSpeed = truncatedToInt32(distanceAtMark / hours);
    }
    statistics.avgSpeedPending = false;
    statistics.avgSpeedMark = 0;
}

void roundTotalDistance(JourneyStatistics& statistics) {
    // Scales to hundredths, rounds with the current rounding mode (nearest with ties to even by
    // default) and scales back: 3.14159 becomes 314.159, then 314, then 3.14.
    statistics.totalDistance = std::nearbyint(statistics.totalDistance / 0.01L) * 0.01L;
}

}  // namespace corvane
