#include "export/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "tracklog/value_text.h"

namespace corvane {

namespace {

constexpr double kUnits[] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};

// A value on the grid of the given decimals, or within a rounding error of it, as NMEA's rounded
// minutes and knots are, is written from its whole number of units: the library's exact fixed
// formatting costs far more. Being that close to a grid point, the value rounds to it whatever
// its last bits, so the text is the one the exact formatting gives. False for other values.
bool appendGridDecimal(std::string& out, double value, int decimals) {
    if (decimals < 0 || decimals >= static_cast<int>(std::size(kUnits))) {
        return false;
    }
    const double unit = kUnits[decimals];
    const double units = std::nearbyint(value / unit);
    if (!(std::fabs(units) < 1e12) || !(std::fabs(value - units * unit) <= unit * 1e-3)) {
        return false;
    }
    // Digits from the right into a local buffer: the decimals without their trailing zeros (and
    // no point when none is left), then the integer part.
    const bool negative = units < 0;
    auto magnitude = static_cast<std::uint64_t>(negative ? -units : units);
    int width = decimals;
    while (width > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --width;
    }
    char text[32];
    char* const end = text + sizeof text;
    char* at = end;
    for (int i = 0; i < width; ++i) {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (width > 0) {
        *--at = '.';
    }
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // A value that rounds to -0 units is not negative: its text is "0", as exact formatting
    // would give after the trailing zeros go.
    if (negative) {
        *--at = '-';
    }
    out.append(at, static_cast<std::size_t>(end - at));
    return true;
}

void appendFixed(std::string& out, double value, int decimals) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

// The decimal exponent of value's leading digit once rounded to 15 significant digits.
int roundedExponent(double value) {
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    return std::atoi(std::string(text.substr(text.find('e') + 1)).c_str());
}

// Drops the trailing zeros of the fraction written from start on, and a bare decimal point.
void dropTrailingZeros(std::string& text, std::size_t start) {
    if (text.find('.', start) == std::string::npos) {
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

void appendPlainDecimal(std::string& out, double value) {
    // From 1E-5 to below 1E14 the general form never takes the exponent, even once rounded.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e14) {
        appendFloat(out, value);
        return;
    }
    const std::size_t start = out.size();
    appendFloat(out, value);
    if (out.find('E', start) == std::string::npos) {
        return;
    }
    out.resize(start);
    // Enough decimals for 15 significant digits below 1; none above 1E15, where all are integral.
    const int decimals = std::max(0, 14 - roundedExponent(value));
    appendFixed(out, value, decimals);
    dropTrailingZeros(out, start);
}

double roundToDecimals(double value, int decimals) {
    const double unit = decimals >= 0 && decimals < static_cast<int>(std::size(kUnits))
                            ? kUnits[decimals]
                            : std::pow(10.0, -decimals);
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    return std::nearbyint(value / unit) * unit;
}

void appendTrimmedFixed(std::string& out, double value, int decimals) {
    const std::size_t start = out.size();
    if (appendGridDecimal(out, value, decimals)) {
        return;
    }
    appendFixed(out, value, decimals);
    dropTrailingZeros(out, start);
    if (std::string_view(out).substr(start) == "-0") {
        out.resize(start);
        out.push_back('0');
    }
}

}  // namespace corvane
