/*
 * Checks how logger fix records become log lines. Each record goes through toTrackPoint, with an
 * hour offset and a unit choice, and then through navLine. toLogText joins many records into one
 * text. The two validators accept only the choices the download dialog offers.
 */
#include "device/fix_conversion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tracklog/nav_line.h"

namespace corvane::device {
namespace {

// 2008-03-15 12:34:56 UTC in the logger's seconds since 2000.
constexpr std::uint32_t kSample = 258899696;

// One expected line: the record, the offset and units it is converted with, and the exact text
// navLine must give.
struct LineCase {
    const char* name;
    FixRecord fix;
    LogLineForm form;
    const char* line;
};

TEST(FixConversionTest, WritesTheLogLineForm) {
    // FixRecord fields in order are time, latitude and longitude ×1e7, altitude in hundredths of a
    // metre, speed in tenths, journey, mode. So 4512 prints as 45 m or 148 ft (45.12 × 3.2808),
    // and 125 prints as 12.5 or 7.77 (×0.6214). The line writes mode before journey, hence "1,3".
    const FixRecord north{kSample, 225432100, 1139543210, 4512, 125, 3, 1};
    // Negative coordinates print unsigned with W and S. A mode of -1 marks a landmark. -1234 gives
    // -12 m, or -40 ft from -12.34 × 3.2808 ≈ -40.49.
    const FixRecord southWest{kSample, -339000000, -706000000, -1234, 1000, 12, -1};
    const LineCase cases[] = {
        {"metric, UTC",
         north,
         {0, LogUnits::Metric},
         "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,"},
        {"imperial",
         north,
         {0, LogUnits::Imperial},
         "2008/03/15 12:34:56,113.954321,E,22.54321,N,148,7.77,1,3,,,"},
        {"south and west, landmark",
         southWest,
         {0, LogUnits::Metric},
         "2008/03/15 12:34:56,70.6,W,33.9,S,-12,100,-1,12,,,"},
        {"negative altitude in feet",
         southWest,
         {0, LogUnits::Imperial},
         "2008/03/15 12:34:56,70.6,W,33.9,S,-40,62.14,-1,12,,,"},
        {"summer time",
         north,
         {2, LogUnits::Metric},
         "2008/03/15 14:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,"},
        {"offset across midnight",
         north,
         {12, LogUnits::Metric},
         "2008/03/16 00:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,"},
        {"offset west of UTC",
         north,
         {-12, LogUnits::Metric},
         "2008/03/15 00:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,"},
        {"epoch and zeros",
         FixRecord{},
         {0, LogUnits::Metric},
         "2000/01/01 00:00:00,0,E,0,N,0,0,0,0,,,"},
    };
    // The case name in the failure message tells which row broke.
    for (const auto& c : cases) {
        EXPECT_EQ(navLine(toTrackPoint(c.fix, c.form)), c.line) << c.name;
    }
}

TEST(FixConversionTest, EndsEveryLineWithCrLf) {
    const FixRecord fix{kSample, 123456789, 987654321, 300, 4, 5, 6};
    FixRecord later = fix;
    later.utcSeconds += 5;
    const std::vector<FixRecord> fixes{fix, later};
    // An empty form behaves as offset 0, metric. The second fix, 5 seconds later, shows that every
    // line ends in CR LF, the last one included.
    EXPECT_EQ(toLogText(fixes, {}),
              "2008/03/15 12:34:56,98.7654321,E,12.3456789,N,3,0.4,6,5,,,\r\n"
              "2008/03/15 12:35:01,98.7654321,E,12.3456789,N,3,0.4,6,5,,,\r\n");
}

TEST(FixConversionTest, AcceptsTheDialogsChoicesOnly) {
    EXPECT_EQ(logUnitsFromIndex(0), LogUnits::Metric);
    // Only indexes above 1 are refused; -1 falls back to metric.
    EXPECT_EQ(logUnitsFromIndex(-1), LogUnits::Metric);
    EXPECT_EQ(logUnitsFromIndex(1), LogUnits::Imperial);
    EXPECT_THROW(logUnitsFromIndex(2), std::invalid_argument);
    EXPECT_EQ(checkedHourOffset(-12), -12);
    EXPECT_EQ(checkedHourOffset(12), 12);
    EXPECT_THROW(checkedHourOffset(13), std::invalid_argument);
    EXPECT_THROW(checkedHourOffset(-13), std::invalid_argument);
}

}  // namespace
}  // namespace corvane::device
