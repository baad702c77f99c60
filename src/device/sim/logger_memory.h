#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "device/fix_record.h"

namespace corvane::device::sim {

struct GeneratedTrack {
    std::size_t fixCount = 0;
    std::uint32_t seed = 1;
    double originLatitude = 22.5431;
    double originLongitude = 113.9543;
};

// A plausible memory: several journeys of fixes five seconds apart, hours between journeys,
// track kinds 1 to 3, and a landmark in the middle of every journey. The same input always gives
// the same memory.
std::vector<FixRecord> generateMemory(const GeneratedTrack& track);

// The fixes of a log file as the logger would hold them: its times are taken as UTC, its
// altitudes and speeds as metres and km/h. Throws std::runtime_error naming the line of a fix the
// logger could not hold (no time, a value out of the record's range).
std::vector<FixRecord> loadMemory(const std::filesystem::path& navFile);

}  // namespace corvane::device::sim
