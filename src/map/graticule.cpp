/*
 * Picks the spacing of grid lines for a map without tiles and lists the multiples of that spacing
 * within a range.
 */
#include "map/graticule.h"

#include <algorithm>
#include <cmath>

#include "map/round_numbers.h"

namespace corvane::map {

double graticuleStep(double degreesPerPixel, double minPixels) {
    static constexpr double kCoarse[] = {10.0, 15.0, 30.0, 45.0};
    const double wanted = degreesPerPixel * minPixels;
    // Above 5 degrees the step comes from the coarse list, capped at 90: a wanted spacing of 20
    // gives 30.
    if (wanted > 5.0) {
        for (const double step : kCoarse) {
            if (step >= wanted) {
                return step;
            }
        }
        return 90.0;
    }
    // The 1e-9 floor keeps a zero or negative wanted spacing within what roundNumberAtLeast
    // accepts.
    return roundNumberAtLeast(std::max(wanted, 1e-9));
}

std::vector<double> graticuleLines(double from, double to, double step) {
    std::vector<double> lines;
    // A zero, negative or NaN step gives no lines instead of looping without end.
    if (!(step > 0) || from > to) {
        return lines;
    }
    // Each line is n times step rather than a running sum, so rounding does not build up: from 7
    // to 31 at step 10 gives 10, 20 and 30.
    for (double n = std::ceil(from / step); n * step <= to; n += 1) {
        lines.push_back(n * step);
    }
    return lines;
}

}  // namespace corvane::map
