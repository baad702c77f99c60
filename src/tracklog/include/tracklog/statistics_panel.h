#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tracklog/journey_statistics.h"

namespace corvane {

// One line of the statistics panel: its caption ("Total Distance:") and its value text
// ("111.32 KMs").
struct PanelLine {
    std::string caption;
    std::string value;
};

// The seven lines in the panel's order: total distance, max height, max speed, min height, total
// time, total moved time, average speed. The unit words follow measureUnit: metric for 0,
// imperial for any other value; only the distance was converted, heights and speeds are the log's.
std::array<PanelLine, 7> statisticsPanelLines(const JourneyStatistics& statistics,
                                              std::int32_t measureUnit);

}  // namespace corvane
