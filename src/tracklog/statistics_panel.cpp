/*
 * Turns journey statistics into seven label and value lines for a panel, in display order. The
 * metric or imperial unit words are chosen once and appended to numbers formatted by the
 * value-text helpers. The two time lines come already formatted from JourneyStatistics.
 */
#include "tracklog/statistics_panel.h"

#include "tracklog/value_text.h"

namespace corvane {

namespace {

struct UnitWords {
    const char* distance;
    const char* height;
    const char* speed;
};

constexpr UnitWords kMetricWords{" KMs", " Meters", " KMs/h"};
constexpr UnitWords kImperialWords{" Miles", " Feet", " Miles/h"};

// Without any readable altitude a height of 0 or 99999 would be invented, so the panel says "-".
std::string heightText(const JourneyStatistics& statistics, std::int32_t height, const char* word) {
    // Both the max and the min height line depend on the same hasAltitude flag, so they show "-"
    // together.
    return statistics.hasAltitude ? formatInteger(height) + word : "-";
}

}  // namespace

std::array<PanelLine, 7> statisticsPanelLines(const JourneyStatistics& statistics,
                                              std::int32_t measureUnit) {
    // Only a unit of 0 selects the metric words. Any other value, such as 1 or -1, selects the
    // imperial words.
    const UnitWords& words = measureUnit == 0 ? kMetricWords : kImperialWords;
    // Only the distance is written as a float, after narrowing from long double to double. The
    // heights and both speeds are written as integers.
    return {{
        {"Total Distance:",
         formatFloat(static_cast<double>(statistics.totalDistance)) + words.distance},
        {"Max Height:", heightText(statistics, statistics.maxAltitude, words.height)},
        {"Max Speed:", formatInteger(statistics.maxSpeed) + words.speed},
        {"Min Height:", heightText(statistics, statistics.minAltitude, words.height)},
        {"Total Time:", statistics.totalTimeText()},
        {"Total Moved Time:", statistics.movedTimeText()},
        {"Avg. Spd.:", formatInteger(statistics.avgSpeed) + words.speed},
    }};
}

}  // namespace corvane
