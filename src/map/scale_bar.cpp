/*
 * Sizes a map scale bar from the metres per pixel and the most pixels the bar may take: it picks a
 * round length in the unit system's large unit when at least one fits, else in its small unit, and
 * returns the bar's pixel length with its label.
 */
#include "map/scale_bar.h"

#include <array>
#include <charconv>
#include <cmath>

#include "map/round_numbers.h"
#include "tracklog/geo_distance.h"

namespace corvane::map {

namespace {

struct UnitWords {
    const char* small;
    double smallMetres;
    const char* large;
    double largeMetres;
};

UnitWords wordsOf(int unit) {
    switch (unit) {
        case kUnitMiles:
            return {"ft", 0.3048, "mi", 1609.344};
        case kUnitNauticalMiles:
            return {"m", 1.0, "NM", 1852.0};
        default:
            // Any unit other than miles or nautical miles falls back to metres and kilometres.
            return {"m", 1.0, "km", 1000.0};
    }
}

std::string numberText(double value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // The shortest text that reads back to the same value, or "?" if it does not fit the buffer.
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

}  // namespace

ScaleBar scaleBarFor(double metresPerPixel, double maxPixels, int unit) {
    // Written as negated comparisons so a NaN also returns the empty bar.
    if (!(metresPerPixel > 0) || !(maxPixels > 0)) {
        return {};
    }
    const UnitWords words = wordsOf(unit);
    const double limitMetres = metresPerPixel * maxPixels;
    // E.g. 10 metres per pixel over 150 pixels is 1500 m, at least 1 km, so roundNumberAtMost(1.5)
    // gives 1: a bar of 100 pixels labelled "1 km".
    if (limitMetres >= words.largeMetres) {
        const double large = roundNumberAtMost(limitMetres / words.largeMetres);
        return {large * words.largeMetres / metresPerPixel, numberText(large) + ' ' + words.large};
    }
    const double small = roundNumberAtMost(limitMetres / words.smallMetres);
    return {small * words.smallMetres / metresPerPixel, numberText(small) + ' ' + words.small};
}

}  // namespace corvane::map
