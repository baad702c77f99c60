#include "tracklog/journey_runs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tracklog/log_file_reader.h"
#include "tracklog/log_filter.h"
#include "tracklog/log_store.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

using RunTuple = std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::int32_t>;

std::vector<RunTuple> runsOf(const JourneyRuns& runs) {
    std::vector<RunTuple> out;
    for (const JourneyRuns::Run& run : runs.runs()) {
        out.emplace_back(run.begin, run.end, run.mode, run.journey);
    }
    return out;
}

TrackPoint fix(std::int32_t mode, std::int32_t journey) {
    TrackPoint point;
    point.mode = mode;
    point.journeyIndex = journey;
    return point;
}

TEST(JourneyRunsTest, CutsTheFixesWhereKindOrJourneyChanges) {
    const std::vector<TrackPoint> fixes = {fix(1, 1), fix(1, 1), fix(2, 1), fix(-1, 1),
                                           fix(2, 1), fix(2, 2), fix(2, 2)};
    EXPECT_EQ(runsOf(JourneyRuns(fixes)),
              (std::vector<RunTuple>{
                  {0, 2, 1, 1}, {2, 3, 2, 1}, {3, 4, -1, 1}, {4, 5, 2, 1}, {5, 7, 2, 2}}));
    EXPECT_TRUE(JourneyRuns(std::vector<TrackPoint>{}).runs().empty());
}

// However fixes leave the log, the runs hold the fixes that remain, in step with their indices.
TEST(JourneyRunsTest, ErasingAFixMovesTheLaterRunsDown) {
    const std::vector<TrackPoint> fixes = {fix(1, 1), fix(1, 1), fix(2, 1), fix(1, 1), fix(1, 2)};
    struct Case {
        std::uint32_t erased;
        std::vector<RunTuple> runs;
    };
    const Case cases[] = {
        {0, {{0, 1, 1, 1}, {1, 2, 2, 1}, {2, 3, 1, 1}, {3, 4, 1, 2}}},
        // A run of one fix goes; its neighbours stay two runs.
        {2, {{0, 2, 1, 1}, {2, 3, 1, 1}, {3, 4, 1, 2}}},
        {4, {{0, 2, 1, 1}, {2, 3, 2, 1}, {3, 4, 1, 1}}},
        // No such fix: nothing changes.
        {9, {{0, 2, 1, 1}, {2, 3, 2, 1}, {3, 4, 1, 1}, {4, 5, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erased);
        JourneyRuns runs(fixes);
        runs.erase(c.erased);
        EXPECT_EQ(runsOf(runs), c.runs);
    }
}

// A log of a thousand fixes in a random order of kinds (null ones too), journeys, times (some
// missing) and speeds, loaded as a store orders it.
LogStore randomLog() {
    std::mt19937 random(11);
    std::string text;
    const DateTime start = parseLogDateTime("2008/03/15 12:00:00").value();
    for (int i = 0; i < 1000; ++i) {
        const int kind = std::uniform_int_distribution<int>(-2, 3)(random);
        const int journey = std::uniform_int_distribution<int>(0, 4)(random);
        const int second = std::uniform_int_distribution<int>(0, 600)(random);
        const bool timed = std::uniform_int_distribution<int>(0, 30)(random) != 0;
        text += (timed ? formatLogDateTime(start.plusSeconds(second)) : std::string()) +
                ",1,E,1,N,0," + std::to_string(std::uniform_int_distribution<int>(0, 40)(random)) +
                ".5," + (kind == -2 ? std::string() : std::to_string(kind)) + "," +
                std::to_string(journey) + ",,,\r\n";
    }
    LogStore store;
    store.assign(parseLogText(text));
    return store;
}

// Finding the fixes through the runs or the times accepts exactly the fixes the predicate
// accepts, in time order.
TEST(SelectFixesTest, AcceptsWhatThePredicateAccepts) {
    const LogStore store = randomLog();
    const DateTime start = parseLogDateTime("2008/03/15 12:03:00").value();
    const DateTime end = parseLogDateTime("2008/03/15 12:07:30").value();
    const FilterCriteria cases[] = {
        {kFilterLandmarks},
        {kFilterAllTrack},
        {kFilterKind, 2},
        {kFilterKind, 0},
        {kFilterJourney, 1, 3},
        {kFilterJourney, 3, 0},
        {kFilterWindow, 0, 0, start, end, 10, 30},
        {kFilterWindow, 0, 0, DateTime(), end, 0, 200},
        {kFilterWindow, 0, 0, end, start, 0, 200},
        {7},
    };
    for (const FilterCriteria& criteria : cases) {
        SCOPED_TRACE(criteria.mode * 100 + criteria.selMode * 10 + criteria.selJourney);
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < store.allFixes().size(); ++i) {
            if (CDSKestorFilterRecord(criteria, store.allFixes()[i])) {
                expected.push_back(i);
            }
        }
        const std::optional<FilteredView> view =
            selectFixes(store.allFixes(), store.runs(), criteria);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->rows, expected);
        const std::size_t candidates = candidateCount(store.allFixes(), store.runs(), criteria);
        EXPECT_GE(candidates, expected.size());
        if (criteria.mode != kFilterWindow) {
            EXPECT_EQ(candidates, expected.size());
        }
    }
}

// Work that is told to stop gives nothing; the check hears of the fixes judged.
TEST(SelectFixesTest, StopsWhenTheCheckSaysSo) {
    std::vector<TrackPoint> fixes(200'000, fix(1, 1));
    const OrderedLog log = orderLog(std::move(fixes));
    std::size_t lastDone = 0;
    std::size_t total = 0;
    const auto stopAtOnce = [&](std::size_t done, std::size_t of) {
        lastDone = done;
        total = of;
        return false;
    };
    EXPECT_FALSE(selectFixes(log.fixes, log.runs, {kFilterAllTrack}, stopAtOnce));
    EXPECT_GT(lastDone, 0u);
    EXPECT_EQ(total, 200'000u);
    const std::vector<std::uint32_t> rows(log.fixes.size(), 0);
    EXPECT_FALSE(measureFixes(log.fixes, rows, 0, stopAtOnce));
    const auto carryOn = [](std::size_t, std::size_t) { return true; };
    EXPECT_EQ(selectFixes(log.fixes, log.runs, {kFilterAllTrack}, carryOn)->rows.size(), 200'000u);
}

constexpr const char* kLog =
    "2008/03/15 12:00:00,0,E,0,N,10,0,1,1,,,\r\n"
    "2008/03/15 12:00:01,0.001,E,0,N,12,30,1,1,/photos,a.jpg,\r\n"
    "2008/03/15 12:00:02,0.002,E,0,N,14,30,2,1,,,\r\n"
    "2008/03/15 12:30:00,0.003,E,0,N,20,15,-1,0,/photos,,\r\n"
    "2008/03/15 13:00:00,1,E,0,N,40,50,1,2,,,\r\n";

// Edits and deletions keep the runs and the count of fixes holding a record in step.
TEST(LogStoreRunsTest, FollowEditsAndDeletions) {
    LogStore store;
    store.assign(parseLogText(kLog));
    EXPECT_EQ(store.recordedFixes(), 2u);
    const auto inStep = [&store] {
        EXPECT_EQ(runsOf(store.runs()), runsOf(JourneyRuns(store.allFixes())));
    };
    inStep();
    store.moveTo(2);
    store.setField(Field::Mode, FieldValue(std::int32_t{1}));
    inStep();
    store.setField(Field::FileName, FieldValue(std::string("b.jpg")));
    EXPECT_EQ(store.recordedFixes(), 3u);
    store.moveTo(1);
    store.setField(Field::Path, FieldValue());
    EXPECT_EQ(store.recordedFixes(), 3u);
    store.setField(Field::FileName, FieldValue());
    EXPECT_EQ(store.recordedFixes(), 2u);
    store.moveTo(3);
    store.deleteCurrent();
    EXPECT_EQ(store.recordedFixes(), 1u);
    inStep();
    store.moveTo(0);
    store.deleteCurrent();
    inStep();
    store.close();
    EXPECT_EQ(store.recordedFixes(), 0u);
    EXPECT_TRUE(store.runs().runs().empty());
}

// A log without records looks names up without building an index over its fixes, and finds the
// names recorded later.
TEST(LogStoreRunsTest, NamesAreFoundInALogThatHadNone) {
    LogStore store;
    store.assign(
        parseLogText("2008/03/15 12:00:00,0,E,0,N,10,0,1,1,,,\r\n"
                     "2008/03/15 12:00:01,0,E,0,N,10,0,1,1,,,\r\n"));
    EXPECT_EQ(store.recordedFixes(), 0u);
    EXPECT_FALSE(store.locate(Field::FileName, "a.jpg"));
    store.moveTo(1);
    store.setField(Field::FileName, FieldValue(std::string("a.jpg")));
    store.first();
    EXPECT_TRUE(store.locate(Field::FileName, "A.JPG"));
    EXPECT_EQ(store.cursorRow(), 1u);
}

// A content made apart replaces the store's at once: the view shown is the one given, later
// loads are judged by the predicate given, and the content replaced comes back.
TEST(LogStoreRunsTest, ReplaceSwapsTheContentAndGivesTheOldBack) {
    LogStore store;
    store.assign(parseLogText(kLog));
    OrderedLog log =
        orderLog(parseLogText("2009/01/01 00:00:00,0,E,0,N,0,0,-1,0,,x.jpg,\r\n"
                              "2009/01/01 00:00:01,0,E,0,N,0,0,1,0,,,\r\n"));
    const OrderedLog previous =
        store.replace(std::move(log), {0}, [](const TrackPoint& f) { return f.mode == -1; });
    EXPECT_EQ(previous.fixes.size(), 5u);
    EXPECT_EQ(previous.recordedFixes, 2u);
    EXPECT_EQ(store.allFixes().size(), 2u);
    EXPECT_EQ(store.recordedFixes(), 1u);
    ASSERT_EQ(store.recordCount(), 1u);
    EXPECT_EQ(store.viewFix(0).mode, -1);
    EXPECT_TRUE(store.filtered());
    store.assign(parseLogText(kLog));
    EXPECT_EQ(store.recordCount(), 1u);
    EXPECT_EQ(store.viewFix(0).mode, -1);
}

}  // namespace
}  // namespace corvane
