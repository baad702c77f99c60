#pragma once

namespace corvane::app {

// Where a background job shows how far it got: its own modal dialog, or a panel of the window.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setValue(int value) = 0;
};

}  // namespace corvane::app
