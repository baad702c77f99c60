/*
 * Tests DateTime. Dates are converted from civil fields to seconds since the epoch and back, and 0
 * counts as null. Days are expressed as fractions. Patterns are formatted with yyyy, yy, MM, dd,
 * HH, mm and ss, and calendar validity is checked.
 */
#include "tracklog/date_time.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct CivilCase {
    CivilTime civil;
    std::int64_t seconds;
};

class DateTimeCivilTest : public ::testing::TestWithParam<CivilCase> {};

// Day counts match the classic 1899-12-30 epoch: 1900-01-01 is day 2, 2008-03-15 is day 39522.
TEST_P(DateTimeCivilTest, ConvertsBothWays) {
    // Each case is checked both ways: civil time to seconds, then seconds back to the same six
    // fields.
    const CivilCase& c = GetParam();
    const DateTime value = DateTime::fromCivil(c.civil);
    EXPECT_EQ(value.seconds(), c.seconds);
    const CivilTime back = value.civil();
    EXPECT_EQ(back.year, c.civil.year);
    EXPECT_EQ(back.month, c.civil.month);
    EXPECT_EQ(back.day, c.civil.day);
    EXPECT_EQ(back.hour, c.civil.hour);
    EXPECT_EQ(back.minute, c.civil.minute);
    EXPECT_EQ(back.second, c.civil.second);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateTimeCivilTest,
    ::testing::Values(CivilCase{{1899, 12, 30, 0, 0, 0}, 0},
                      CivilCase{{1900, 1, 1, 0, 0, 0}, 2 * 86400},
                      CivilCase{{2008, 3, 15, 12, 34, 56}, 39522LL * 86400 + 45296},
                      CivilCase{{2000, 2, 29, 23, 59, 59}, 36585LL * 86400 + 86399},
                      CivilCase{{1899, 12, 29, 23, 0, 0}, -3600},
                      CivilCase{{3999, 12, 31, 0, 0, 0}, 767010LL * 86400}));

TEST(DateTimeTest, NullIsTheEpoch) {
    EXPECT_TRUE(DateTime().isNull());
    EXPECT_FALSE(DateTime::fromCivil({1900, 1, 1, 0, 0, 0}).isNull());
    // Noon is half a day, so noon on day 2 gives 2.5.
    EXPECT_DOUBLE_EQ(DateTime::fromCivil({1900, 1, 1, 12, 0, 0}).days(), 2.5);
    EXPECT_EQ(DateTime::fromDays(39522.5), DateTime::fromCivil({2008, 3, 15, 12, 0, 0}));
}

TEST(DateTimeTest, FormatsFixedPatternsWhateverTheLocale) {
    const DateTime value = DateTime::fromCivil({2008, 3, 5, 7, 4, 9});
    EXPECT_EQ(formatLogDateTime(value), "2008/03/05 07:04:09");
    EXPECT_EQ(formatDateTime(value, "yyyy-MM-ddTHH:mm:ssZ"), "2008-03-05T07:04:09Z");
    EXPECT_EQ(formatDateTime(value, "MMdd_HHmm"), "0305_0704");
    EXPECT_EQ(formatDateTime(value, "ddMMyy"), "050308");
}

// Letters that make no part stand as they are; years of any sign and length keep all digits; a
// pattern longer than any date is written whole.
TEST(DateTimeTest, FormatsLoneLettersOddYearsAndLongPatterns) {
    const DateTime value = DateTime::fromCivil({2008, 3, 5, 7, 4, 9});
    // A single letter stands as itself. In "yyyyy" the first four letters make the year and the
    // fifth stays; "MMM" gives the month and a lone M.
    EXPECT_EQ(formatDateTime(value, "y M d H m s yyyyy MMM"), "y M d H m s 2008y 03M");
    // yy takes the year modulo 100, rounding down, so -5 gives 95, while yyyy pads to four digits
    // after the sign.
    EXPECT_EQ(formatDateTime(DateTime::fromCivil({-5, 1, 2, 3, 4, 5}), "yyyy yy"), "-0005 95");
    EXPECT_EQ(formatDateTime(DateTime::fromCivil({7, 1, 2, 3, 4, 5}), "yyyy yy"), "0007 07");
    EXPECT_EQ(formatDateTime(DateTime::fromCivil({12345, 1, 2, 3, 4, 5}), "yyyy-MM"), "12345-01");
    std::string pattern;
    std::string expected = "text before:";
    // Twenty copies of a 20-character pattern give 400 characters. appendDateTime must add all of
    // them after the text already there.
    for (int i = 0; i < 20; ++i) {
        pattern += "yyyy/MM/dd HH:mm:ss|";
        expected += "2008/03/05 07:04:09|";
    }
    std::string text = "text before:";
    appendDateTime(text, value, pattern);
    EXPECT_EQ(text, expected);
}

TEST(DateTimeTest, CalendarChecks) {
    EXPECT_TRUE(isValidCivil({2000, 2, 29, 0, 0, 0}));
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 does.
    EXPECT_FALSE(isValidCivil({1900, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(isValidCivil({2008, 2, 30, 0, 0, 0}));
    EXPECT_FALSE(isValidCivil({2008, 4, 31, 0, 0, 0}));
    EXPECT_FALSE(isValidCivil({2008, 13, 1, 0, 0, 0}));
    // Hours run from 0 to 23, so 24 is rejected.
    EXPECT_FALSE(isValidCivil({2008, 1, 1, 24, 0, 0}));
}

}  // namespace
}  // namespace corvane
