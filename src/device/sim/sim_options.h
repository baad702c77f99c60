#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "logger_device.h"
#include "logger_memory.h"

namespace corvane::device::sim {

struct SimOptions {
    std::filesystem::path navFile;  // empty: generate
    GeneratedTrack track{.fixCount = 1000};
    int baudRate = 115200;  // 0: no pacing
    DeviceSettings device;
    FaultPlan faults;
};

inline constexpr const char* kSimUsage =
    "usage: corvane-logger-sim [--nav FILE | --fixes N] [--seed S] [--origin LAT,LON]\n"
    "                          [--baud B | --no-pacing] [--chunk-fixes K] [--stall-ms MS]\n"
    "                          [--model TEXT] [--firmware TEXT] [--fault SPEC]...\n"
    "faults: corrupt@N, drop@N, stall@N, hangup@N, repeat@N (chunk N, the first time; add xT\n"
    "        for T times), refuse-erase, empty, babble\n";

// Throws std::invalid_argument with a message for a command line that makes no sense.
SimOptions parseSimOptions(const std::vector<std::string>& args);

}  // namespace corvane::device::sim
