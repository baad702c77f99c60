/*
 * Picks a palette colour from the journey number and the mode alone, so a journey keeps its colour
 * in every view.
 */
#include "map_style.h"

#include <array>

namespace corvane::render {

QColor journeyColour(std::int32_t mode, std::int32_t journey) {
    static const std::array<QColor, 8> kPalette = {
        QColor(215, 25, 50),  QColor(0, 90, 220),  QColor(0, 145, 60),  QColor(235, 120, 0),
        QColor(130, 40, 200), QColor(0, 155, 170), QColor(120, 70, 20), QColor(60, 60, 60),
    };
    // Mode 1 and journey 2 give (2 + 3) % 8 = 5; a negative remainder such as -1 is moved up to 7.
    const std::int64_t index = (static_cast<std::int64_t>(journey) + 3LL * mode) %
                               static_cast<std::int64_t>(kPalette.size());
    return kPalette[static_cast<std::size_t>(index < 0 ? index + kPalette.size() : index)];
}

}  // namespace corvane::render
