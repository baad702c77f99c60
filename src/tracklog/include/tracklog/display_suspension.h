#pragma once

#include "tracklog/log_store.h"

namespace corvane {

// Suspends the view's display for a scope, so that work over many fixes redraws nothing until it
// is done, however it ends.
class DisplaySuspension {
public:
    explicit DisplaySuspension(LogStore& store) : store_(store) { store_.suspendDisplay(); }
    ~DisplaySuspension() { store_.resumeDisplay(); }
    DisplaySuspension(const DisplaySuspension&) = delete;
    DisplaySuspension& operator=(const DisplaySuspension&) = delete;

private:
    LogStore& store_;
};

}  // namespace corvane
