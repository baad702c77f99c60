#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace corvane::device::sim {

enum class ChunkFault { CorruptChecksum, DropBytes, Stall, HangUp, RepeatFirstChunk };

// The faults a test asked the simulator to commit. A chunk fault strikes the first times answers
// of its chunk are sent, then the chunk is served cleanly.
class FaultPlan {
public:
    // One fault as the command line gives it: "corrupt@17", "drop@2x4", "stall@0", "hangup@5",
    // "repeat@3", "refuse-erase", "empty", "babble". Throws std::invalid_argument for anything
    // else.
    void add(const std::string& spec);

    // The fault to commit on this sending of the chunk, if any; counts the strike.
    std::optional<ChunkFault> strike(std::uint32_t chunk);

    bool refusesErase() const { return refuseErase_; }
    bool holdsNothing() const { return empty_; }
    // Something other than a logger on the line: it streams text and never answers.
    bool babbles() const { return babble_; }

private:
    struct Pending {
        ChunkFault fault;
        int timesLeft;
    };
    std::map<std::uint32_t, Pending> chunkFaults_;
    bool refuseErase_ = false;
    bool empty_ = false;
    bool babble_ = false;
};

}  // namespace corvane::device::sim
