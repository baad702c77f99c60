/*
 * Checks the per-fix filter predicate CDSKestorFilterRecord against one parsed log line per case,
 * then runs LogFiltering on a whole store. The store tests check which fixes stay in the view, in
 * what order, and how the journey statistics and the time range are filled from them. The
 * parameterised cases pin each filter mode's boundaries, including null columns, inclusive window
 * ends and half-to-even speed rounding. On a closed store LogFiltering returns false and changes
 * neither the statistics nor the range. On an empty view it resets the statistics but keeps the
 * old range.
 */
#include "tracklog/log_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

// Takes value() directly, so every literal passed here must be a time that parseLogDateTime
// accepts.
DateTime at(const char* text) {
    return parseLogDateTime(text).value();
}

// One predicate case: a readable name for the test id, the criteria, a raw log line and whether
// the predicate must accept that line.
struct PredicateCase {
    const char* name;
    FilterCriteria criteria;
    const char* line;
    bool accepted;
};

// Lets gtest print a failing case by its name rather than as the raw bytes of the struct.
void PrintTo(const PredicateCase& c, std::ostream* out) {
    *out << c.name;
}

class FilterPredicateTest : public ::testing::TestWithParam<PredicateCase> {};

TEST_P(FilterPredicateTest, AcceptsExactlyTheFixesOfItsMode) {
    EXPECT_EQ(CDSKestorFilterRecord(GetParam().criteria, parseLogLine(GetParam().line)),
              GetParam().accepted);
}

// The aggregate order used here is: filter selector, mode, journey number, window start and end,
// lowest and highest speed. The kind filter sets only the mode.
FilterCriteria kindFilter(std::int32_t mode) {
    return {kFilterKind, mode, 0, {}, {}, 0, 0};
}
// Matches only when both the mode column and the journey number equal these values, so a right
// journey of another mode is rejected.
FilterCriteria journeyFilter(std::int32_t mode, std::int32_t journey) {
    return {kFilterJourney, mode, journey, {}, {}, 0, 0};
}
// A one-hour window with speeds 10 to 20. The cases below show that both time ends and both speed
// bounds are inclusive.
FilterCriteria windowFilter() {
    return {kFilterWindow, 0, 0, at("2008/03/15 12:00:00"), at("2008/03/15 13:00:00"), 10, 20};
}

// Each case line has twelve columns, with the eighth the mode and the ninth the journey number, so
// "...,0,0,-1,1,,," is a landmark of journey 1 with speed 0. The lambda names each instance after
// its case, so names must stay unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, FilterPredicateTest,
    ::testing::Values(
        PredicateCase{
            "landmark_in_poi", {kFilterLandmarks}, "2008/03/15 12:00:00,1,E,1,N,0,0,-1,1,,,", true},
        PredicateCase{"track_not_in_poi",
                      {kFilterLandmarks},
                      "2008/03/15 12:00:00,1,E,1,N,0,0,1,1,,,",
                      false},
        PredicateCase{
            "track_in_all", {kFilterAllTrack}, "2008/03/15 12:00:00,1,E,1,N,0,0,3,1,,,", true},
        PredicateCase{
            "kind0_not_in_all", {kFilterAllTrack}, "2008/03/15 12:00:00,1,E,1,N,0,0,0,1,,,", false},
        PredicateCase{"null_mode_not_in_all",
                      {kFilterAllTrack},
                      "2008/03/15 12:00:00,1,E,1,N,0,0,,1,,,",
                      false},
        PredicateCase{"landmark_not_in_all",
                      {kFilterAllTrack},
                      "2008/03/15 12:00:00,1,E,1,N,0,0,-1,1,,,",
                      false},
        PredicateCase{"kind_match", kindFilter(2), "2008/03/15 12:00:00,1,E,1,N,0,0,2,7,,,", true},
        PredicateCase{"kind_other", kindFilter(2), "2008/03/15 12:00:00,1,E,1,N,0,0,1,7,,,", false},
        PredicateCase{"journey_match", journeyFilter(2, 7),
                      "2008/03/15 12:00:00,1,E,1,N,0,0,2,7,,,", true},
        PredicateCase{"journey_other_kind", journeyFilter(2, 7),
                      "2008/03/15 12:00:00,1,E,1,N,0,0,1,7,,,", false},
        PredicateCase{"journey_other_number", journeyFilter(2, 7),
                      "2008/03/15 12:00:00,1,E,1,N,0,0,2,8,,,", false},
        PredicateCase{"null_journey_is_0", journeyFilter(2, 0),
                      "2008/03/15 12:00:00,1,E,1,N,0,0,2,,,,", true},
        // The window: both moments included, a second outside excluded.
        PredicateCase{"window_start", windowFilter(), "2008/03/15 12:00:00,1,E,1,N,0,15,1,1,,,",
                      true},
        PredicateCase{"window_end", windowFilter(), "2008/03/15 13:00:00,1,E,1,N,0,15,1,1,,,",
                      true},
        PredicateCase{"window_before", windowFilter(), "2008/03/15 11:59:59,1,E,1,N,0,15,1,1,,,",
                      false},
        PredicateCase{"window_after", windowFilter(), "2008/03/15 13:00:01,1,E,1,N,0,15,1,1,,,",
                      false},
        PredicateCase{"window_no_time", windowFilter(), ",1,E,1,N,0,15,1,1,,,", false},
        // Speeds round half to even: 9.5 to 10, 20.5 to 20, 10.5 to 10.
        PredicateCase{"speed_9_5", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,9.5,1,1,,,",
                      true},
        PredicateCase{"speed_20_5", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,20.5,1,1,,,",
                      true},
        PredicateCase{"speed_10_5", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,10.5,1,1,,,",
                      true},
        PredicateCase{"speed_20_6", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,20.6,1,1,,,",
                      false},
        PredicateCase{"speed_9_4", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,9.4,1,1,,,",
                      false},
        PredicateCase{"speed_null_is_0", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,,1,1,,,",
                      false},
        // The window does not look at the kind.
        PredicateCase{"window_landmark", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,15,-1,1,,,",
                      true},
        PredicateCase{"window_kind0", windowFilter(), "2008/03/15 12:30:00,1,E,1,N,0,15,0,1,,,",
                      true},
        PredicateCase{"unknown_mode", {7}, "2008/03/15 12:30:00,1,E,1,N,0,15,1,1,,,", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds 1 and 2, a landmark and a kind-0 fix, out of time order in the file.
constexpr const char* kLog =
    "2008/03/15 12:00:10,0.002,E,0,N,20,10,1,1,,,\r\n"
    "2008/03/15 12:00:00,0,E,0,N,10,0,1,1,,,\r\n"
    "2008/03/15 12:00:05,0.001,E,0,N,15,12,1,1,,,\r\n"
    "2008/03/15 12:00:20,5,E,5,N,99,0,-1,0,,,\r\n"
    "2008/03/15 12:00:30,1,E,0,N,30,50,2,2,,,\r\n"
    "2008/03/15 12:00:40,2,E,0,N,30,0,0,3,,,\r\n";

// Each test starts from the six fixes of kLog, loaded into store_ through assign. statistics_ and
// range_ start default-constructed.
class LogFilteringTest : public ::testing::Test {
protected:
    void SetUp() override { store_.assign(parseLogText(kLog)); }

    // Reads the view row by row, giving the times of the fixes the current filter keeps. Rows
    // count from 0 here, while position() counts from 1.
    std::vector<DateTime> viewTimes() const {
        std::vector<DateTime> times;
        for (std::size_t row = 0; row < store_.recordCount(); ++row) {
            times.push_back(store_.viewFix(row).gpsDateTime);
        }
        return times;
    }

    LogStore store_;
    JourneyStatistics statistics_;
    FilterRange range_;
};

TEST_F(LogFilteringTest, CollectsTheAcceptedFixesInTimeOrder) {
    statistics_.maxSpeed = 999;  // stale values must go
    // Kind 1 keeps 12:00:00, 12:00:05 and 12:00:10. Their speeds 0, 12 and 10 give maxSpeed 12,
    // and their altitudes 10, 15 and 20 give the altitude bounds.
    ASSERT_TRUE(LogFiltering(store_, kindFilter(1), 0, statistics_, range_));
    EXPECT_EQ(viewTimes(),
              (std::vector<DateTime>{at("2008/03/15 12:00:00"), at("2008/03/15 12:00:05"),
                                     at("2008/03/15 12:00:10")}));
    EXPECT_EQ(statistics_.maxSpeed, 12);
    // Time order: 10 s from the first to the last, two moving fixes after the first.
    EXPECT_EQ(statistics_.totalSeconds, 10);
    EXPECT_EQ(statistics_.movedFixCount, 2);
    EXPECT_EQ(statistics_.minAltitude, 10);
    EXPECT_EQ(statistics_.maxAltitude, 20);
    // 0.002 degrees of the equator, rounded to two decimals.
    EXPECT_NEAR(static_cast<double>(statistics_.totalDistance), 0.22, 1e-12);
    // The range comes from the first and last fix of the filtered view, and the cursor ends on the
    // first view row.
    EXPECT_EQ(range_.start, at("2008/03/15 12:00:00"));
    EXPECT_EQ(range_.end, at("2008/03/15 12:00:10"));
    EXPECT_EQ(store_.position(), 1u);
}

TEST_F(LogFilteringTest, WindowHoldsLandmarksAndKindZero) {
    // With a window of 12:00:05 to 12:00:40 and speeds 0 to 10, 12:00:05 falls out at speed 12 and
    // 12:00:30 at speed 50. The landmark at 12:00:20 and the kind-0 fix at 12:00:40 stay in.
    const FilterCriteria window{
        kFilterWindow, 0, 0, at("2008/03/15 12:00:05"), at("2008/03/15 12:00:40"), 0, 10};
    LogFiltering(store_, window, 0, statistics_, range_);
    EXPECT_EQ(viewTimes(),
              (std::vector<DateTime>{at("2008/03/15 12:00:10"), at("2008/03/15 12:00:20"),
                                     at("2008/03/15 12:00:40")}));
    // The range is the view's, not the window's.
    EXPECT_EQ(range_.start, at("2008/03/15 12:00:10"));
    EXPECT_EQ(range_.end, at("2008/03/15 12:00:40"));
}

TEST_F(LogFilteringTest, EmptyViewKeepsTheRange) {
    range_ = {at("2001/01/01 00:00:00"), at("2001/01/02 00:00:00")};
    // A lowest speed of 20 above a highest speed of 10 lets no speed pass, so the view is empty
    // even though every fix lies inside the window.
    const FilterCriteria inverted{
        kFilterWindow, 0, 0, at("2008/03/15 12:00:00"), at("2008/03/15 13:00:00"), 20, 10};
    // This still counts as success: the empty view resets the statistics, with maxSpeed back to 0,
    // but the earlier range stays.
    ASSERT_TRUE(LogFiltering(store_, inverted, 0, statistics_, range_));
    EXPECT_TRUE(store_.empty());
    EXPECT_EQ(range_.start, at("2001/01/01 00:00:00"));
    EXPECT_EQ(range_.end, at("2001/01/02 00:00:00"));
    EXPECT_EQ(statistics_.maxSpeed, 0);
}

TEST_F(LogFilteringTest, ClosedStoreChangesNothing) {
    store_.close();
    statistics_.maxSpeed = 42;
    range_.start = at("2001/01/01 00:00:00");
    // A closed store makes LogFiltering return false before it touches the statistics or the
    // range.
    EXPECT_FALSE(LogFiltering(store_, {kFilterAllTrack}, 0, statistics_, range_));
    EXPECT_EQ(statistics_.maxSpeed, 42);
    EXPECT_EQ(range_.start, at("2001/01/01 00:00:00"));
}

TEST_F(LogFilteringTest, LaterLoadsStillFilterWithoutTouchingTheStatistics) {
    // The landmark filter stays in force when assign reloads the fixes, so the view again holds
    // only 12:00:20. The reload does not recompute the statistics.
    LogFiltering(store_, {kFilterLandmarks}, 0, statistics_, range_);
    const JourneyStatistics before = statistics_;
    store_.assign(parseLogText(kLog));
    EXPECT_EQ(viewTimes(), (std::vector<DateTime>{at("2008/03/15 12:00:20")}));
    EXPECT_EQ(statistics_.totalSeconds, before.totalSeconds);
}

}  // namespace
}  // namespace corvane
