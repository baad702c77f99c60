#pragma once

#include <vector>

namespace corvane::map {

// The spacing in degrees of the grid drawn on a map without tiles: the smallest of 1, 2 or 5 times
// a power of ten (or 10, 15, 30, 45 degrees at the coarse end) whose lines stand at least
// minPixels apart at degreesPerPixel along the longitudes.
double graticuleStep(double degreesPerPixel, double minPixels);

// The multiples of step from `from` to `to`, both included, ascending.
std::vector<double> graticuleLines(double from, double to, double step);

}  // namespace corvane::map
