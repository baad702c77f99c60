#pragma once

#include <string>

namespace corvane {

// The general number form (15 significant digits, "." decimal point, no trailing zeros) but never
// in exponent form, for formats whose readers expect plain decimals: 1E-6 becomes 0.000001.
void appendPlainDecimal(std::string& out, double value);

// value rounded half to even to the given number of decimal places, as round(x / 10^-k) * 10^-k.
double roundToDecimals(double value, int decimals);

// value in plain decimal with at most the given number of decimal places, trailing zeros and a
// bare decimal point dropped: (32.5926, 6) gives 32.5926, (30, 6) gives 30.
void appendTrimmedFixed(std::string& out, double value, int decimals);

}  // namespace corvane
