/*
 * Tests the value parsers: parseDecimal for a whole text, parseLeadingDecimal for a number
 * followed by a unit, and parseIsoDateTime for ISO 8601 times turned into UTC. Table cases fix the
 * accepted and rejected forms, and a seeded random run checks that short decimals round exactly as
 * std::from_chars does.
 */
#include "value_parsing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <random>
#include <string>

namespace corvane::import {
namespace {

struct DecimalCase {
    std::string text;
    // Empty when the text must be rejected.
    std::optional<double> value;
};

class DecimalTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalTest, ReadsDecimalsWithoutTheLocale) {
    const auto& [text, value] = GetParam();
    const auto parsed = parseDecimal(text);
    ASSERT_EQ(parsed.has_value(), value.has_value()) << text;
    if (value) {
        // Compared for exact equality, so the parsed value must round exactly as the literal does.
        EXPECT_EQ(*parsed, *value) << text;
    }
}

// Blanks around the number, a plus sign, a missing integer or fraction part and an exponent are
// all accepted. A comma, nan, inf, overflow to 1e999, a trailing unit, a doubled sign and hex are
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalTest,
    ::testing::Values(DecimalCase{"22.485268", 22.485268}, DecimalCase{"-122.3", -122.3},
                      DecimalCase{"+1.5", 1.5}, DecimalCase{".5", 0.5}, DecimalCase{"-.25", -0.25},
                      DecimalCase{"  12 \n", 12.0}, DecimalCase{"1e3", 1000.0},
                      DecimalCase{"12.", 12.0},
                      DecimalCase{"0.1234567890123456789", 0.1234567890123456789},
                      DecimalCase{"123456789012345678", 123456789012345678.0},
                      DecimalCase{"", std::nullopt}, DecimalCase{"-", std::nullopt},
                      DecimalCase{"1,5", std::nullopt}, DecimalCase{"nan", std::nullopt},
                      DecimalCase{"inf", std::nullopt}, DecimalCase{"1e999", std::nullopt},
                      DecimalCase{"12m", std::nullopt}, DecimalCase{"--1", std::nullopt},
                      DecimalCase{"0x10", std::nullopt}));

// The short path divides by a power of ten; its values must be the correctly rounded ones that
// from_chars gives, for every digit count it takes.
TEST(DecimalTest, ShortFormsRoundAsFromCharsDoes) {
    // A fixed seed keeps every run the same, so a failing text can be reproduced.
    std::mt19937_64 random(20080315);
    for (int i = 0; i < 200000; ++i) {
        // The digit count runs from 1 to 15 and the fraction length from 0 to the digit count; a
        // number shorter than the digit count is kept whole.
        const int digits = 1 + static_cast<int>(random() % 15);
        const int fraction = static_cast<int>(random() % (digits + 1));
        std::string text = std::to_string(random() % 1000000000000000ULL);
        text = text.substr(0, static_cast<std::size_t>(digits));
        // A dot goes in only when the fraction length is above 0 and below the text length, so
        // "123456" with a fraction of 2 becomes "1234.56", and other texts stay whole numbers.
        if (fraction > 0 && fraction < static_cast<int>(text.size())) {
            text.insert(text.size() - static_cast<std::size_t>(fraction), ".");
        }
        double expected = 0;
        // from_chars gives the correctly rounded reference value.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(parseDecimal(text), expected) << text;
    }
}

TEST(DecimalTest, LeadingNumberLeavesTheUnit) {
    // Leading blanks are skipped, and rest starts right after the last digit.
    const auto number = parseLeadingDecimal(" 12.5kmh");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->value, 12.5);
    EXPECT_EQ(number->rest, "kmh");
    // A text with no number at its start gives an empty result.
    EXPECT_FALSE(parseLeadingDecimal("kmh"));
}

struct TimeCase {
    std::string text;
    std::string expected;  // formatLogDateTime, or empty when the text is no time
};

class IsoTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(IsoTimeTest, ReadsTimesAsUtc) {
    const auto& [text, expected] = GetParam();
    const auto time = parseIsoDateTime(text);
    // A time that does not parse is compared as empty text.
    EXPECT_EQ(time ? formatLogDateTime(*time) : std::string(), expected) << text;
}

// A fraction of a second is cut off, not rounded (.999 stays at :56). A lower-case t or a blank
// may separate date and time. Offsets are subtracted, so 01:00 at +02:00 is 23:00 on the day
// before, and 23:00 at -0530 is 04:30 on the day after. 24:00:00 rolls into the next day.
// Impossible dates and times, years before 1900, missing seconds, an empty fraction, a blank
// before Z, an offset of 25 hours, other date orders and empty text are rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsoTimeTest,
    ::testing::Values(TimeCase{"2008-03-15T12:34:56Z", "2008/03/15 12:34:56"},
                      TimeCase{"2008-03-15T12:34:56.999Z", "2008/03/15 12:34:56"},
                      TimeCase{"2008-03-15t12:34:56", "2008/03/15 12:34:56"},
                      TimeCase{"2008-03-15 12:34:56", "2008/03/15 12:34:56"},
                      TimeCase{"2008-03-15T01:00:00+02:00", "2008/03/14 23:00:00"},
                      TimeCase{"2008-03-15T23:00:00-0530", "2008/03/16 04:30:00"},
                      TimeCase{"2008-03-15T12:00:00+01", "2008/03/15 11:00:00"},
                      TimeCase{"2008-03-15", "2008/03/15 00:00:00"},
                      TimeCase{" 2008-03-15T12:34:56Z\n", "2008/03/15 12:34:56"},
                      TimeCase{"2008-12-31T24:00:00Z", "2009/01/01 00:00:00"},
                      TimeCase{"1970-01-01T00:00:31Z", "1970/01/01 00:00:31"},
                      TimeCase{"2008-02-29T00:00:00Z", "2008/02/29 00:00:00"},
                      TimeCase{"2007-02-29T00:00:00Z", ""}, TimeCase{"2008-13-01T00:00:00Z", ""},
                      TimeCase{"2008-03-15T25:00:00Z", ""}, TimeCase{"2008-03-15T12:60:00Z", ""},
                      TimeCase{"1899-12-31T23:59:59Z", ""}, TimeCase{"2008-03-15T12:34Z", ""},
                      TimeCase{"2008-03-15T12:34:56.Z", ""}, TimeCase{"2008-03-15T12:34:56 Z", ""},
                      TimeCase{"2008-03-15T12:34:56+25:00", ""}, TimeCase{"15/03/2008", ""},
                      TimeCase{"", ""}));

}  // namespace
}  // namespace corvane::import
