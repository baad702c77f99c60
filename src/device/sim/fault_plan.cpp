/*
 * Parses fault specs for the simulator and hands out chunk faults as chunks are served. add either
 * sets one of three flags or records a fault under a chunk number, together with how many sendings
 * it should strike. strike uses up one of those each time the chunk is sent. A later spec for the
 * same chunk replaces the earlier one.
 */
#include "fault_plan.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace corvane::device::sim {

namespace {

// The names accepted before the '@' of a chunk fault.
const std::map<std::string_view, ChunkFault> kChunkFaultNames = {
    {"corrupt", ChunkFault::CorruptChecksum},
    {"drop", ChunkFault::DropBytes},
    {"stall", ChunkFault::Stall},
    {"hangup", ChunkFault::HangUp},
    {"repeat", ChunkFault::RepeatFirstChunk},
};

template <typename T>
T parseNumber(std::string_view text, const std::string& spec) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument("bad fault '" + spec + "'");
    }
    return value;
}

}  // namespace

void FaultPlan::add(const std::string& spec) {
    if (spec == "refuse-erase") {
        refuseErase_ = true;
        return;
    }
    if (spec == "empty") {
        empty_ = true;
        return;
    }
    if (spec == "babble") {
        babble_ = true;
        return;
    }
    const std::string_view text = spec;
    const std::size_t at = text.find('@');
    // Without an '@', the whole spec is looked up here, and the npos check below rejects it.
    const auto name = kChunkFaultNames.find(text.substr(0, at));
    if (at == std::string_view::npos || name == kChunkFaultNames.end()) {
        throw std::invalid_argument("unknown fault '" + spec +
                                    "': corrupt@N, drop@N, stall@N, hangup@N, repeat@N (each may "
                                    "end in xTIMES), refuse-erase, empty, babble");
    }
    std::string_view where = text.substr(at + 1);
    int times = 1;
    // "drop@2x4" splits into chunk "2" and times 4. Without an 'x', the fault strikes once.
    if (const std::size_t x = where.find('x'); x != std::string_view::npos) {
        times = parseNumber<int>(where.substr(x + 1), spec);
        where = where.substr(0, x);
    }
    // A times of zero or less is stored as is and never strikes.
    chunkFaults_[parseNumber<std::uint32_t>(where, spec)] = {name->second, times};
}

std::optional<ChunkFault> FaultPlan::strike(std::uint32_t chunk) {
    const auto found = chunkFaults_.find(chunk);
    // A spent fault stays in the map but no longer strikes.
    if (found == chunkFaults_.end() || found->second.timesLeft <= 0) {
        return std::nullopt;
    }
    --found->second.timesLeft;
    return found->second.fault;
}

}  // namespace corvane::device::sim
