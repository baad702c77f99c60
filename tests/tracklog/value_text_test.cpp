/*
 * Checks the log-text readers and writers against tables of expected results and against printf as
 * an outside oracle. The integer, float and date-time readers are tested one row at a time: each
 * row pairs a text with the value it must yield, or with nullopt where the text must be refused.
 * formatFloat is compared with a general form rebuilt from printf's 15-digit rounding, over seeded
 * random values and the doubles beside chosen edges. floatTextValue must equal whatever
 * parseLogFloat reads back from formatFloat's text, and the field texts are checked on one
 * hand-built fix.
 */
#include "tracklog/value_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace corvane {
namespace {

// One row of the integer table, where nullopt means the whole text must be refused. For example,
// "$80000000" is 2147483648, one above the int32 maximum, so it is refused just like the decimal
// "2147483648", while "-2147483648" fits.
struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> expected;
};

// The rows show that $, 0x and 0X mark hexadecimal, that a sign may come before either, and that a
// point, an inner space, quotes or trailing letters refuse the whole text rather than reading a
// prefix of it.
TEST(ParseLogIntegerTest, AcceptsDecimalAndHexadecimalForms) {
    const IntegerCase cases[] = {
        {"45", 45},
        {"-45", -45},
        {"+7", 7},
        {"0", 0},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1A", 26},
        {"0X1a", 26},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"$80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"45.0", std::nullopt},
        {"4 5", std::nullopt},
        {"\"45\"", std::nullopt},
        {"$G1", std::nullopt},
        {"12a", std::nullopt},
    };
    // The text is streamed with each failure so that the failing row can be found.
    for (const auto& c : cases) {
        EXPECT_EQ(parseLogInteger(c.text), c.expected) << "text: " << c.text;
    }
}

struct FloatCase {
    const char* text;
    std::optional<double> expected;
};

// Only a point separates decimals, so "12,5" and "1,000.5" are refused. A lone point, a bare or
// unfinished exponent, nan, inf and hexadecimal floats are refused too, and so is "1e999", whose
// value lies beyond the double range.
TEST(ParseLogFloatTest, AcceptsDecimalPointOnly) {
    const FloatCase cases[] = {
        {"113.954321", 113.954321},
        {"-22.5", -22.5},
        {"+1.5", 1.5},
        {"12", 12.0},
        {"5.", 5.0},
        {".25", 0.25},
        {"1E-6", 1e-6},
        {"1.5e+3", 1500.0},
        {"2E3", 2000.0},
        {"12,5", std::nullopt},
        {"1,000.5", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1.2.3", std::nullopt},
        {"\"1.5\"", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseLogFloat(c.text), c.expected) << "text: " << c.text;
    }
}

// The expected civil time is turned into a DateTime through fromCivil before comparing.
struct DateTimeCase {
    const char* text;
    std::optional<CivilTime> expected;
};

// The rows show that / or - may separate date parts, and that a space, then : or -, separates time
// parts. Missing time parts count as zero. Years run from 1900 to 3999, and the day is checked
// against its month, so 2008/02/30 is refused while 2000/02/29 reads.
TEST(ParseLogDateTimeTest, FollowsThePartAndSeparatorRules) {
    const DateTimeCase cases[] = {
        {"2008/03/15 12:34:56", CivilTime{2008, 3, 15, 12, 34, 56}},
        {"2008-03-15 12:34:56", CivilTime{2008, 3, 15, 12, 34, 56}},
        {"2008-03-15 12-34-56", CivilTime{2008, 3, 15, 12, 34, 56}},
        {"2008/03/15", CivilTime{2008, 3, 15, 0, 0, 0}},
        {"2008/03/15 12", CivilTime{2008, 3, 15, 12, 0, 0}},
        {"2008/03/15 12:34", CivilTime{2008, 3, 15, 12, 34, 0}},
        {"2008/03/15 12:3", CivilTime{2008, 3, 15, 12, 3, 0}},
        {"2008/03/5", CivilTime{2008, 3, 5, 0, 0, 0}},
        // A single character left after a part is passed over unchecked.
        {"2008/03/15x", CivilTime{2008, 3, 15, 0, 0, 0}},
        {"2008/03/15 12:34:56Z", CivilTime{2008, 3, 15, 12, 34, 56}},
        {"2000/02/29 00:00:00", CivilTime{2000, 2, 29, 0, 0, 0}},
        {"1900/01/01", CivilTime{1900, 1, 1, 0, 0, 0}},
        {"3999/12/31 23:59:59", CivilTime{3999, 12, 31, 23, 59, 59}},
        {"2008/02/30", std::nullopt},
        {"2008/13/01", std::nullopt},
        {"2008/00/01", std::nullopt},
        {"2008/01/00", std::nullopt},
        {"1899/12/31", std::nullopt},
        {"4000/01/01", std::nullopt},
        {"08/03/15", std::nullopt},
        {"2008/03", std::nullopt},
        {"2008/03/", std::nullopt},
        {"2008.03.15", std::nullopt},
        {"2008/03/15T12:34:56", std::nullopt},
        {"2008/03/15 12.34.56", std::nullopt},
        {"2008/03/15 24:00:00", std::nullopt},
        {"2008/03/15 12:60:00", std::nullopt},
        {"2008/03/15 12:34:60", std::nullopt},
        {"2008/03/15 12:34:56ZZ", std::nullopt},
        {"20080315", std::nullopt},
        {"\"2008/03/15\"", std::nullopt},
        {"2008/a3/15", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<DateTime> parsed = parseLogDateTime(c.text);
        // A refused text must give no value at all, not a default time.
        if (!c.expected) {
            EXPECT_FALSE(parsed) << "text: " << c.text;
            continue;
        }
        // ASSERT stops the test here so that an empty optional is never dereferenced on the next
        // line.
        ASSERT_TRUE(parsed) << "text: " << c.text;
        EXPECT_EQ(*parsed, DateTime::fromCivil(*c.expected)) << "text: " << c.text;
    }
}

struct FormatCase {
    double value;
    const char* expected;
};

// The general form has fifteen significant digits and switches to an exponent form with a capital
// E below 1E-5 or from 1E15 up. Negative zero prints as "0". For example, 0.1 + 0.2 rounds at
// fifteen digits to "0.3", and 1e15 prints as "1E15".
TEST(FormatFloatTest, GeneralFormWithFifteenSignificantDigits) {
    const FormatCase cases[] = {
        {113.954321, "113.954321"},
        {12.5, "12.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {45.0, "45"},
        {-22.54321, "-22.54321"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {0.0000015, "1.5E-6"},
        {-0.000001, "-1E-6"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {100.0, "100"},
        {9.99999999999999999e-6, "0.00001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFloat(c.value), c.expected) << "value: " << c.value;
    }
}

// The general form built from printf's rounding to 15 significant digits, as an outside oracle.
std::string generalFormByPrintf(double value) {
    // Sixty-four characters hold "%.14e" of any finite double.
    char text[64];
    // "%.14e" gives one digit, a point and fourteen more digits, which is fifteen significant
    // digits rounded by printf. The sign is dropped here and put back at the start of out. For
    // example, 1.0/3.0 gives "3.33333333333333e-01".
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    const std::string scientific(text);
    const std::size_t exponentAt = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(exponentAt + 1));
    // The digits are the leading digit plus the fourteen after the point, skipping the point at
    // index 1.
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, exponentAt - 2);
    // Trailing zeros go, but one digit always stays. For example, 45.0 gives
    // "4.50000000000000e+01", so digits becomes "45" with exponent 1.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = value < 0 ? "-" : "";
    // These are the same thresholds as formatFloat's. std::to_string writes the exponent unpadded,
    // so 1.5e-6 gives "1.5E-6", not "E-06".
    if (exponent < -5 || exponent >= 15) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        return out + "E" + std::to_string(exponent);
    }
    // Below 1, -exponent-1 zeros follow the point. For example, 0.00001 has exponent -5, which
    // gives "0." + "0000" + "1".
    if (exponent < 0) {
        return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // Short digits are padded with zeros up to the integer part. For example, 100 has digits "1"
    // and exponent 2, which pad to "100" with no point.
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    digits.resize(std::max(digits.size(), integerDigits), '0');
    out += digits.substr(0, integerDigits);
    if (digits.size() > integerDigits) {
        out += "." + digits.substr(integerDigits);
    }
    return out;
}

// Short decimals (as logs hold them) and full doubles, from 1e-30 to 1e30, in both signs.
TEST(FormatFloatTest, RoundsToFifteenDigitsAsPrintfDoes) {
    // The fixed seed repeats the same 20,000 values on every run.
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_int_distribution<int> decimals(0, 9);
    for (int i = 0; i < 20'000; ++i) {
        double value = mantissa(random) * std::pow(10.0, exponent(random));
        // Even rounds are cut to 0 to 9 decimals, as logs hold them, and every third round is
        // negated. Rounding a tiny value can give zero, which the check below passes over.
        if (i % 2 == 0) {
            const double scale = std::pow(10.0, decimals(random));
            value = std::round(value * scale) / scale;
        }
        if (i % 3 == 0) {
            value = -value;
        }
        if (value == 0) {
            continue;
        }
        // hexfloat prints the exact bits of a failing value, which a decimal print could hide.
        ASSERT_EQ(formatFloat(value), generalFormByPrintf(value)) << std::hexfloat << value;
    }
}

// Where the short decimals that logs hold meet the other forms: the edges of the exponent form,
// fifteen against sixteen digits, and the doubles right beside each.
TEST(FormatFloatTest, AgreesWithPrintfAtTheEdgesOfShortDecimals) {
    // Each edge is walked twenty doubles down toward zero, then twenty up starting one double
    // above the edge, and every value is checked in both signs.
    const double edges[] = {1e-5,
                            1e15,
                            999999999999999.0,
                            99999999999999.9,
                            0.1,
                            0.3,
                            1.0 / 3.0,
                            123456.789012345,
                            12345.6789012345,
                            1.5e-5,
                            2e-5,
                            0.00009999,
                            179.999999,
                            89.999999999999,
                            1,
                            1e14,

                            1e308,
                            0.000123456789012345};
    for (const double edge : edges) {
        double value = edge;
        for (int step = 0; step < 40; ++step) {
            ASSERT_EQ(formatFloat(value), generalFormByPrintf(value)) << std::hexfloat << value;
            ASSERT_EQ(formatFloat(-value), generalFormByPrintf(-value)) << std::hexfloat << value;
            value = std::nextafter(value, step < 20 ? 0.0 : HUGE_VAL);
            // Restarting from the edge keeps the upward walk from going back over the doubles
            // already checked below it.
            if (step == 19) {
                value = std::nextafter(edge, HUGE_VAL);
            }
        }
    }
    // Every count of decimals a double can carry below 1E15, from one digit to fifteen.
    std::mt19937_64 random(16);
    for (int i = 0; i < 20'000; ++i) {
        // Up to 999,999,999,999,999 units are divided by 10 to the power 0 through 20. For
        // example, 123 units with 5 decimals gives 0.00123.
        const int decimals = static_cast<int>(random() % 21);
        const double units = static_cast<double>(random() % 1'000'000'000'000'000);
        const double value = units / std::pow(10.0, decimals);
        if (value != 0) {
            ASSERT_EQ(formatFloat(value), generalFormByPrintf(value)) << std::hexfloat << value;
        }
    }
}

// The value without its text must be the value its text reads back as, whatever the value.
TEST(FloatTextValueTest, IsWhatTheGeneralFormReadsBackAs) {
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN gives 0.0 and the infinities give no value. For a finite value, the result is what its
    // fifteen-digit text reads back as, so 0.1 + 0.2 gives exactly 0.3.
    EXPECT_EQ(floatTextValue(std::nan("")), 0.0);
    EXPECT_FALSE(floatTextValue(inf));
    EXPECT_FALSE(floatTextValue(-inf));
    EXPECT_EQ(floatTextValue(0.1 + 0.2), 0.3);
    EXPECT_EQ(floatTextValue(113.954321), 113.954321);
    std::mt19937_64 random(17);
    for (int i = 0; i < 20'000; ++i) {
        // Short decimals, full doubles and any bits at all, subnormals and huge ones among them.
        double value = static_cast<double>(random() % 1'000'000'000) / 1e6;
        // Rounds with i % 3 == 0 keep the short decimal up to 999.999999. With 1, a 53-bit whole
        // number is scaled by 2 to the power -60 through 19. With 2, raw random bits are used,
        // which can give NaN, infinities and subnormals.
        if (i % 3 == 1) {
            value = std::ldexp(static_cast<double>(random() >> 11),
                               static_cast<int>(random() % 80) - 60);
        } else if (i % 3 == 2) {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        }
        const std::optional<double> expected = parseLogFloat(formatFloat(value));
        const std::optional<double> actual = floatTextValue(value);
        // Both must agree on whether there is a value, and the values are compared only when there
        // is one.
        ASSERT_EQ(actual.has_value(), expected.has_value()) << std::hexfloat << value;
        if (expected) {
            ASSERT_EQ(*actual, *expected) << std::hexfloat << value;
        }
    }
}

TEST(FormatFloatTest, ReadsBackToTheSameValue) {
    for (const double value : {113.954321, 22.54321, 0.1, 1e-7, 5.25, 179.999999999999}) {
        const std::optional<double> back = parseLogFloat(formatFloat(value));
        ASSERT_TRUE(back);
        // The tolerance is relative, because fifteen digits cannot always rebuild the last bits of
        // a double.
        EXPECT_NEAR(*back, value, std::abs(value) * 1e-14);
    }
}

TEST(FieldTextTest, NullFieldsAreEmptyAndCoordinatesCarryTheirHemisphere) {
    TrackPoint fix;
    fix.gpsDateTime = DateTime::fromCivil({2008, 3, 15, 12, 34, 56});
    fix.latitude = 33.86;
    fix.ns = LetterText("S");
    fix.longitude = 151.2;
    fix.ew = LetterText("E");
    fix.altitude = -3;
    // Speed is set null, so its text is empty. Path is never set and also prints as empty.
    fix.setNull(Field::Speed, true);

    EXPECT_EQ(fieldText(fix, Field::GpsDateTime), "2008/03/15 12:34:56");
    EXPECT_EQ(fieldText(fix, Field::Latitude), "33.86");
    EXPECT_EQ(fieldText(fix, Field::Altitude), "-3");
    EXPECT_EQ(fieldText(fix, Field::Speed), "");
    EXPECT_EQ(fieldText(fix, Field::Path), "");
    // The signed texts take their minus sign from the hemisphere letter, so S turns 33.86 into
    // -33.86.
    EXPECT_EQ(signedLatitudeText(fix), "-33.86");
    EXPECT_EQ(signedLongitudeText(fix), "151.2");

    fix.ew = LetterText("w");  // Only an upper-case W means west.
    EXPECT_EQ(signedLongitudeText(fix), "151.2");
    fix.ew = LetterText("W");
    EXPECT_EQ(signedLongitudeText(fix), "-151.2");
    fix.longitude = 0;
    // A zero longitude stays "0" even with W, never "-0".
    EXPECT_EQ(signedLongitudeText(fix), "0");
    fix.setNull(Field::Latitude, true);
    // A null latitude has no signed text at all.
    EXPECT_EQ(signedLatitudeText(fix), "");
}

}  // namespace
}  // namespace corvane
