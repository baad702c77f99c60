#include "export/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "tracklog/value_text.h"

namespace corvane {

namespace {

std::string fixedText(double value, int decimals) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

// The decimal exponent of value's leading digit once rounded to 15 significant digits.
int roundedExponent(double value) {
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    return std::atoi(std::string(text.substr(text.find('e') + 1)).c_str());
}

void dropTrailingZeros(std::string& text) {
    if (text.find('.') == std::string::npos) {
        return;
    }
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
}

}  // namespace

std::string formatPlainDecimal(double value) {
    std::string general = formatFloat(value);
    if (general.find('E') == std::string::npos) {
        return general;
    }
    // Enough decimals for 15 significant digits below 1; none above 1E15, where all are integral.
    const int decimals = std::max(0, 14 - roundedExponent(value));
    std::string text = fixedText(value, decimals);
    dropTrailingZeros(text);
    return text;
}

double roundToDecimals(double value, int decimals) {
    static constexpr double kUnits[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    const double unit = decimals >= 0 && decimals < static_cast<int>(std::size(kUnits))
                            ? kUnits[decimals]
                            : std::pow(10.0, -decimals);
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    return std::nearbyint(value / unit) * unit;
}

std::string formatTrimmedFixed(double value, int decimals) {
    std::string text = fixedText(value, decimals);
    dropTrailingZeros(text);
    if (text == "-0") {
        return "0";
    }
    return text;
}

}  // namespace corvane
