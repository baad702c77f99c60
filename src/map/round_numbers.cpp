/*
 * Picks tidy axis and scale values: the largest 1, 2 or 5 times a power of ten not above a limit,
 * the smallest such value not below a wanted size, and for times the smallest of a fixed list of
 * clock steps, falling back to whole days.
 */
#include "map/round_numbers.h"

#include <cmath>
#include <initializer_list>

namespace corvane::map {

namespace {

// Against the rounding of log10 and pow: 1000 must stay 1000, not 500.
constexpr double kSlack = 1e-9;

}  // namespace

double roundNumberAtMost(double limit) {
    // E.g. limit 730 gives power 100, and 5 x 100 = 500 is tried first and fits.
    const double power = std::pow(10.0, std::floor(std::log10(limit) + kSlack));
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= limit * (1 + kSlack)) {
            return step * power;
        }
    }
    return power / 2;
}

double roundNumberAtLeast(double wanted) {
    // E.g. wanted 130 gives power 100, and 2 x 100 = 200 is the first step not below it.
    const double power = std::pow(10.0, std::floor(std::log10(wanted) - kSlack));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= wanted * (1 - kSlack)) {
            return step * power;
        }
    }
    return 10 * power;
}

double timeStepAtLeast(double wantedSeconds) {
    static constexpr double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,  300,
                                        600, 900, 1800, 3600, 7200, 10800, 21600, 43200};
    for (const double step : kSteps) {
        if (step >= wantedSeconds) {
            return step;
        }
    }
    constexpr double kDay = 86400;
    // Past twelve hours the step is whole days, rounded up the same way; e.g. 30 hours is 1.25
    // days, giving 2 days.
    return kDay * roundNumberAtLeast(wantedSeconds / kDay);
}

}  // namespace corvane::map
