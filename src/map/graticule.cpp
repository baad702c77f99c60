#include "map/graticule.h"

#include <cmath>

namespace corvane::map {

double graticuleStep(double degreesPerPixel, double minPixels) {
    static constexpr double kCoarse[] = {10.0, 15.0, 30.0, 45.0};
    const double wanted = degreesPerPixel * minPixels;
    if (wanted > 5.0) {
        for (const double step : kCoarse) {
            if (step >= wanted) {
                return step;
            }
        }
        return 90.0;
    }
    double power = std::pow(10.0, std::floor(std::log10(std::max(wanted, 1e-9))));
    for (;; power *= 10) {
        for (const double step : {1.0, 2.0, 5.0}) {
            if (step * power >= wanted) {
                return step * power;
            }
        }
    }
}

std::vector<double> graticuleLines(double from, double to, double step) {
    std::vector<double> lines;
    if (!(step > 0) || from > to) {
        return lines;
    }
    for (double n = std::ceil(from / step); n * step <= to; n += 1) {
        lines.push_back(n * step);
    }
    return lines;
}

}  // namespace corvane::map
