#pragma once

namespace corvane::map {

// Round numbers are 1, 2 or 5 times a power of ten: what scale bars, grids and chart axes show.
// The largest round number not above limit (limit > 0).
double roundNumberAtMost(double limit);
// The smallest round number not below wanted (wanted > 0).
double roundNumberAtLeast(double wanted);
// The smallest step of a time axis, in seconds, not below wanted: 1, 2, 5, 10, 15 or 30 seconds
// or minutes, 1, 2, 3, 6 or 12 hours, then whole days in round numbers.
double timeStepAtLeast(double wantedSeconds);

}  // namespace corvane::map
