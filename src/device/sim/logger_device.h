#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "device/fix_record.h"
#include "device/frame_parser.h"
#include "fault_plan.h"

namespace corvane::device::sim {

struct DeviceSettings {
    std::uint16_t fixesPerChunk = 128;
    std::string model = "KL-200 simulator";
    std::string firmware = "1.0";
    // How long a stall fault keeps the answer back.
    std::chrono::milliseconds stall{3000};
};

// What the logger sends for one request.
struct Reply {
    Bytes bytes;
    // Silence before the first byte.
    std::chrono::milliseconds delay{0};
    // The line goes dead after this many bytes of the reply (a hang-up fault); npos: never.
    std::size_t hangUpAfter = std::string::npos;
    // The reply is sent again and again, without end (a logger stuck in a loop).
    bool forever = false;
};

// The logger's side of the protocol, without any line: bytes in, replies out.
class LoggerDevice {
public:
    LoggerDevice(std::vector<FixRecord> memory, DeviceSettings settings, FaultPlan faults);

    // Every reply to the requests complete in bytes (and in bytes fed before).
    std::vector<Reply> receive(ByteView bytes);

    std::size_t fixCount() const { return memory_.size(); }
    bool babbles() const { return faults_.babbles(); }

private:
    Reply answer(const Frame& request);
    Reply chunk(std::uint32_t index);
    Reply erase(const Frame& request);

    std::vector<FixRecord> memory_;
    DeviceSettings settings_;
    FaultPlan faults_;
    FrameParser parser_;
};

}  // namespace corvane::device::sim
