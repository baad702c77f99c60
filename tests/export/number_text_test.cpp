#include "export/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace corvane {
namespace {

std::string trimmedFixed(double value, int decimals) {
    std::string text;
    appendTrimmedFixed(text, value, decimals);
    return text;
}

std::string plainDecimal(double value) {
    std::string text;
    appendPlainDecimal(text, value);
    return text;
}

// printf's fixed form with the trailing zeros and a bare point dropped, "-0" as "0".
std::string trimmedByPrintf(double value, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    // printf follows the locale (the core tests run under a German one too).
    std::replace(out.begin(), out.end(), ',', '.');
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') {
            out.pop_back();
        }
        if (out.back() == '.') {
            out.pop_back();
        }
    }
    return out == "-0" ? "0" : out;
}

// Values on the grid of the decimals (as NMEA's rounded minutes and knots are), just off it, and
// anywhere, small and huge.
TEST(TrimmedFixedTest, AgreesWithPrintfOnAndOffTheGrid) {
    std::mt19937_64 random(6);
    std::uniform_real_distribution<double> anywhere(-100000, 100000);
    std::uniform_int_distribution<int> decimalsOf(0, 8);
    for (int i = 0; i < 30'000; ++i) {
        const int decimals = decimalsOf(random);
        double value = anywhere(random);
        switch (i % 4) {
            case 0:
                value = roundToDecimals(value, decimals);
                break;
            case 1:
                value = roundToDecimals(value, decimals) + std::pow(10.0, -decimals) * 4e-4;
                break;
            case 2:
                value *= 1e12;
                break;
            default:
                break;
        }
        ASSERT_EQ(trimmedFixed(value, decimals), trimmedByPrintf(value, decimals))
            << std::hexfloat << value << " to " << decimals;
    }
    EXPECT_EQ(trimmedFixed(-0.0000001, 6), "0");
    EXPECT_EQ(trimmedFixed(32.5926, 6), "32.5926");
    EXPECT_EQ(trimmedFixed(30, 6), "30");
    EXPECT_EQ(trimmedFixed(-0.5, 0), "0");  // the half goes to the even -0, written 0
}

// The general form without ever an exponent, on both sides of where the exponent would start.
TEST(PlainDecimalTest, NeverInExponentForm) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {22.54321, "22.54321"},
        {-113.954321, "-113.954321"},
        {0.0, "0"},
        {0.00001, "0.00001"},
        {9.99999999999999999e-6, "0.00001"},
        {0.000001, "0.000001"},
        {-2.5e-6, "-0.0000025"},
        {99999999999999.9, "99999999999999.9"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1000000000000000"},
        {1e15, "1000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainDecimal(c.value), c.expected) << c.value;
    }
}

}  // namespace
}  // namespace corvane
