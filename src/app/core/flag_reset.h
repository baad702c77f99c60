#pragma once

#include <atomic>

namespace corvane::app {

// Clears a flag of a long operation when the operation ends, however it ends, so that the next one
// starts from the flag's resting state.
class FlagReset {
public:
    explicit FlagReset(std::atomic<bool>& flag) : flag_(flag) {}
    ~FlagReset() { flag_ = false; }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    std::atomic<bool>& flag_;
};

}  // namespace corvane::app
