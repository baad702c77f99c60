#pragma once

#include <cstddef>
#include <string_view>

namespace corvane {

// The record interval in effect: a stored value below 1 would skip every fix or divide by zero,
// so it counts as 1.
int effectiveInterval(int recordInterval);

// True at the view's 1-based positions 1, N, 2N, 3N...
bool isOnInterval(std::size_t position, int recordInterval);

// True when a FILENAME names a photo for the file exports: something is left once blanks and
// control characters are trimmed from both ends.
bool namesPhoto(std::string_view fileName);

}  // namespace corvane
