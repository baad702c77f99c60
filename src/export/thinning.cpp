/*
 * Position 1 and each multiple of the interval pass, and an interval below 1 counts as 1; with 3
 * that is 1, 3, 6, 9. A name counts only with a byte above space.
 */
#include "export/thinning.h"

#include <algorithm>

namespace corvane {

int effectiveInterval(int recordInterval) {
    return std::max(recordInterval, 1);
}

bool isOnInterval(std::size_t position, int recordInterval) {
    return position == 1 ||
           position % static_cast<std::size_t>(effectiveInterval(recordInterval)) == 0;
}

bool namesPhoto(std::string_view fileName) {
    return std::any_of(fileName.begin(), fileName.end(),
                       [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

}  // namespace corvane
