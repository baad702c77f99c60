#pragma once

#include <string>

namespace corvane::map {

// A scale bar: a round distance and the pixels it spans.
struct ScaleBar {
    double pixels = 0;
    std::string label;
};

// The longest round distance (1, 2 or 5 times a power of ten) that fits in maxPixels at
// metresPerPixel, in the words of the distance unit (tracklog's kUnitKilometres: m and km;
// kUnitMiles: ft and mi; kUnitNauticalMiles: m and NM). The small word serves below one of the
// large. Numbers are written with a "." whatever the locale.
ScaleBar scaleBarFor(double metresPerPixel, double maxPixels, int unit);

}  // namespace corvane::map
