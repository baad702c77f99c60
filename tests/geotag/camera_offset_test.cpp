/*
 * Checks the camera clock offset text form by table. Each accepted text must parse to its seconds
 * and format to one canonical text, and that text must parse back to the same seconds. Each
 * malformed text must throw CameraOffsetError with the full message, including the text in quotes
 * and the forms expected. cameraOffsetBetween must give the fix time less the capture time. It
 * must refuse a default DateTime on either side and any gap beyond kLargestCameraOffsetSeconds.
 */
#include "geotag/camera_offset.h"

#include <gtest/gtest.h>

#include "geotag_test_log.h"

namespace corvane {
namespace {

using test::logTime;

// Seconds in an hour and in a day, used to write the expected offsets.
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

struct OffsetCase {
    const char* text;
    std::int64_t seconds;
    const char* canonical;
};

// Each case gives the text, its value in seconds, and the single form formatCameraOffset writes
// for that value.
class CameraOffsetForm : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CameraOffsetForm, ReadsTheOffsetAndWritesItBackInOneForm) {
    const OffsetCase& c = GetParam();
    EXPECT_EQ(parseCameraOffset(c.text), c.seconds) << c.text;
    EXPECT_EQ(formatCameraOffset(c.seconds), c.canonical);
    EXPECT_EQ(parseCameraOffset(formatCameraOffset(c.seconds)), c.seconds);
}

// The canonical form always writes a sign, turns -0 into +0, and drops a zero day count. Without
// days the hours are unpadded; with days they take two digits. For example, "-1:02:30" is -(3600 +
// 150) = -3750 seconds. The last case fixes the bound: 9999 × 86400 + 86399 = 863999999 seconds.
INSTANTIATE_TEST_SUITE_P(
    Offsets, CameraOffsetForm,
    ::testing::Values(
        OffsetCase{"-1:02:30", -(kHour + 150), "-1:02:30"},
        OffsetCase{"+8:00:00", 8 * kHour, "+8:00:00"}, OffsetCase{"8:00:00", 8 * kHour, "+8:00:00"},
        OffsetCase{"+08:00:00", 8 * kHour, "+8:00:00"}, OffsetCase{"+0:00:00", 0, "+0:00:00"},
        OffsetCase{"-0:00:00", 0, "+0:00:00"}, OffsetCase{"+0:00:01", 1, "+0:00:01"},
        OffsetCase{"-23:59:59", -(kDay - 1), "-23:59:59"},
        OffsetCase{"+1d 02:00:00", kDay + 2 * kHour, "+1d 02:00:00"},
        OffsetCase{"+1d 2:00:00", kDay + 2 * kHour, "+1d 02:00:00"},
        OffsetCase{"-2d", -2 * kDay, "-2d 00:00:00"}, OffsetCase{"+0d 00:00:05", 5, "+0:00:05"},
        OffsetCase{"-9999d 23:59:59", -kLargestCameraOffsetSeconds, "-9999d 23:59:59"}));

class MalformedCameraOffset : public ::testing::TestWithParam<const char*> {};

TEST_P(MalformedCameraOffset, IsRefusedWithTheFormExpected) {
    try {
        parseCameraOffset(GetParam());
        FAIL() << GetParam() << " was accepted";
    } catch (const CameraOffsetError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + std::string(GetParam()) +
                      "' is not a camera clock offset; write [+|-][DAYSd ]H:MM:SS or "
                      "[+|-]DAYSd, such as -1:02:30, +8:00:00 or +1d 02:00:00");
    }
}

// Refused cases include: hours of 24 or more without days, one-digit minutes or seconds, blanks at
// either end, a missing or doubled blank after the days, more than 9999 days, a non-ASCII digit
// and a fraction of a second.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedCameraOffset,
                         ::testing::Values("", "+", "8", "8:00", "+24:00:00", "1:60:00", "1:00:60",
                                           "1:2:03", "1:02:3", "+1:00:00 ", " +1:00:00",
                                           "+-1:00:00", "+1d02:00:00", "+1d  02:00:00", "10000d",
                                           "+d 01:00:00", "1:00:00d", "1h", "٣:00:00",
                                           "+1:00:00.5"));

struct PairCase {
    const char* capture;
    const char* fix;
    std::int64_t offset;
};

class OffsetFromAPhoto : public ::testing::TestWithParam<PairCase> {};

// A photo of the logger's own screen, or of a place the track passes, sets the offset that maps it
// onto that fix.
TEST_P(OffsetFromAPhoto, IsTheFixTimeLessTheCaptureTime) {
    const PairCase& c = GetParam();
    // The offset is fix minus capture. A capture at 21:45:10 shown on a fix at 13:45:10 gives -8
    // hours.
    const std::int64_t offset = cameraOffsetBetween(logTime(c.capture), logTime(c.fix));
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(logTime(c.capture).plusSeconds(offset), logTime(c.fix));
}

// The last pair spans 2922 days for 2000 to 2007 (two leap years) plus 132 days to 12 May, which
// makes 3054 days.
INSTANTIATE_TEST_SUITE_P(
    Pairs, OffsetFromAPhoto,
    ::testing::Values(PairCase{"2008/05/12 13:45:10", "2008/05/12 13:45:10", 0},
                      PairCase{"2008/05/12 21:45:10", "2008/05/12 13:45:10", -8 * kHour},
                      PairCase{"2008/05/12 13:43:40", "2008/05/12 13:45:10", 90},
                      PairCase{"2008/05/11 23:59:59", "2008/05/12 00:00:01", 2},
                      PairCase{"2000/01/01 00:00:00", "2008/05/12 13:45:10",
                               3054 * kDay + 13 * kHour + 45 * 60 + 10}));

TEST(OffsetFromAPhoto, RefusesMissingTimesAndGapsBeyondTheLargestOffset) {
    const DateTime fix = logTime("2008/05/12 13:45:10");
    // A default-constructed DateTime on either side is refused.
    EXPECT_THROW(cameraOffsetBetween(DateTime(), fix), CameraOffsetError);
    EXPECT_THROW(cameraOffsetBetween(fix, DateTime()), CameraOffsetError);
    // A gap of exactly the largest offset passes; one second more fails in either direction.
    EXPECT_NO_THROW(cameraOffsetBetween(fix.plusSeconds(-kLargestCameraOffsetSeconds), fix));
    EXPECT_THROW(cameraOffsetBetween(fix.plusSeconds(-kLargestCameraOffsetSeconds - 1), fix),
                 CameraOffsetError);
    EXPECT_THROW(cameraOffsetBetween(fix, fix.plusSeconds(kLargestCameraOffsetSeconds + 1)),
                 CameraOffsetError);
}

}  // namespace
}  // namespace corvane
