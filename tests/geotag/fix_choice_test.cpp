/*
 * Checks how a photo's capture time picks a fix of a loaded log, and where that leaves the store's
 * cursor. Each fixture test loads kLog afresh in SetUp, so cursor moves and filters never carry
 * over between tests. chooseFixForPhoto works with a built-in window, judged by the cases to be 60
 * minutes, and moves the cursor to the row it examined. chooseFixRow takes the window in seconds
 * and a holds-photo predicate, and leaves the cursor where it was. liesInLogSpan, gotoFixAtTime
 * and findPictureInLog are checked on the same log, with and without a filter.
 */
#include "geotag/fix_choice.h"

#include <gtest/gtest.h>

#include "geotag_test_log.h"

namespace corvane {
namespace {

using test::logTime;

// Five fixes; the third already holds a photo.
constexpr const char* kLog =
    "2008/05/12 10:00:00,113.1,E,22.1,N,0,0,1,1,,,\n"
    "2008/05/12 10:04:30,113.2,E,22.2,N,0,0,1,1,,,\n"
    "2008/05/12 10:10:00,113.3,E,22.3,N,0,0,1,1,/p,c.jpg,\n"
    "2008/05/12 11:20:00,113.4,E,22.4,N,0,0,1,1,,,\n"
    "2008/05/12 12:30:00,113.5,E,22.5,N,0,0,1,1,,,\n";

class FixChoiceTest : public ::testing::Test {
protected:
    // The store is filled as a load would fill it, giving rows 0 to 4 in the order of kLog's
    // lines.
    void SetUp() override { test::assignLog(store_, kLog); }
    LogStore store_;
};

// One capture time, the kind of choice expected and the row the cursor must rest on afterwards.
struct ChoiceCase {
    const char* captureTime;
    FixChoiceKind kind;
    std::size_t row;
};

class FixChoiceRule : public FixChoiceTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FixChoiceRule, ChoosesAndLeavesTheCursorOnTheFixExamined) {
    const FixChoice choice = chooseFixForPhoto(store_, logTime(GetParam().captureTime));
    EXPECT_EQ(choice.kind, GetParam().kind) << GetParam().captureTime;
    EXPECT_EQ(store_.cursorRow(), GetParam().row) << GetParam().captureTime;
}

// Across these cases the candidate is the first fix at or after the capture time, or the last fix
// when none follows. The gap to that candidate, not to the nearest fix, decides the window, and
// the cursor ends on the candidate even when it lies outside.
INSTANTIATE_TEST_SUITE_P(
    CaptureTimes, FixChoiceRule,
    ::testing::Values(
        ChoiceCase{"2008/05/12 10:00:00", FixChoiceKind::ExactTime, 0},
        // An exact time wins even over a fix that already holds a photo.
        ChoiceCase{"2008/05/12 10:10:00", FixChoiceKind::ExactTime, 2},
        // Never back to the nearer fix before: 30 s after one fix, 4 min before the next.
        ChoiceCase{"2008/05/12 10:00:30", FixChoiceKind::FollowingFix, 1},
        // The following fix holds a photo, though a free one lies just before.
        ChoiceCase{"2008/05/12 10:05:00", FixChoiceKind::FixHoldsPhoto, 2},
        ChoiceCase{"2008/05/12 10:20:01", FixChoiceKind::FollowingFix, 3},   // 59:59 before
        ChoiceCase{"2008/05/12 10:20:00", FixChoiceKind::OutsideWindow, 3},  // 60:00 before
        ChoiceCase{"2008/05/12 09:00:01", FixChoiceKind::FollowingFix, 0},
        ChoiceCase{"2008/05/12 09:00:00", FixChoiceKind::OutsideWindow, 0},
        // After the last fix, the last fix is the candidate.
        ChoiceCase{"2008/05/12 13:29:59", FixChoiceKind::FollowingFix, 4},
        ChoiceCase{"2008/05/12 13:30:00", FixChoiceKind::OutsideWindow, 4}));

// A capture time, the window in minutes, and the kind and row expected; an empty time stands for
// the null date-time.
struct WindowCase {
    const char* captureTime;
    std::int64_t windowMinutes;
    FixChoiceKind kind;
    std::optional<std::size_t> row;
};

class FixChoiceWindow : public FixChoiceTest, public ::testing::WithParamInterface<WindowCase> {};

// The window the user sets, in whole seconds as the default one: a gap equal to it is outside.
TEST_P(FixChoiceWindow, ChoosesWithinTheWindowGivenWithoutMovingTheCursor) {
    const WindowCase& c = GetParam();
    // The cursor is parked on row 4 first, so any move made by chooseFixRow would show in the last
    // check.
    store_.moveTo(4);
    const DateTime time = *c.captureTime != '\0' ? logTime(c.captureTime) : DateTime();
    const FixChoice choice =
        chooseFixRow(store_, time, c.windowMinutes * 60, [](std::size_t row) { return row == 2; });
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.row, c.row);
    EXPECT_EQ(store_.cursorRow(), 4u);
}

// Worked numbers: 16:00:00 lies 3:30 after the last fix at 12:30:00, which is 210 minutes and
// inside 240, while 16:30:00 lies exactly 240 minutes after it and is outside. With a window of 0,
// a time equal to a fix's second still counts as exact, and 10:00:01 is outside though the next
// fix is only 4:29 away.
INSTANTIATE_TEST_SUITE_P(
    Windows, FixChoiceWindow,
    ::testing::Values(
        WindowCase{"2008/05/12 10:15:01", 5, FixChoiceKind::OutsideWindow, 3},
        WindowCase{"2008/05/12 11:15:01", 5, FixChoiceKind::FollowingFix, 3},   // 4:59 before
        WindowCase{"2008/05/12 11:15:00", 5, FixChoiceKind::OutsideWindow, 3},  // 5:00 before
        WindowCase{"2008/05/12 10:20:00", 61, FixChoiceKind::FollowingFix, 3},
        WindowCase{"2008/05/12 10:00:01", 0, FixChoiceKind::OutsideWindow, 1},
        WindowCase{"2008/05/12 10:04:30", 0, FixChoiceKind::ExactTime, 1},
        WindowCase{"2008/05/12 10:09:00", 600, FixChoiceKind::FixHoldsPhoto, 2},
        WindowCase{"2008/05/12 16:00:00", 240, FixChoiceKind::FollowingFix, 4},
        WindowCase{"2008/05/12 16:30:00", 240, FixChoiceKind::OutsideWindow, 4},
        WindowCase{"", 60, FixChoiceKind::NoCaptureTime, std::nullopt}));

TEST_F(FixChoiceTest, TheNullCaptureTimeChoosesNothing) {
    // A null capture time gives NoCaptureTime and must leave the cursor on row 3, where it was
    // parked.
    store_.moveTo(3);
    EXPECT_EQ(chooseFixForPhoto(store_, DateTime()).kind, FixChoiceKind::NoCaptureTime);
    EXPECT_EQ(store_.cursorRow(), 3u);
}

TEST_F(FixChoiceTest, FixesHiddenByTheFilterAreNeitherCandidatesNorBounds) {
    const DateTime hidden1 = logTime("2008/05/12 10:00:00");
    const DateTime hidden2 = logTime("2008/05/12 10:04:30");
    // The filter hides the first two fixes, which leaves 10:10:00, a fix that holds a photo, as
    // the earliest visible one.
    store_.setFilterPredicate([&](const TrackPoint& fix) {
        return fix.gpsDateTime != hidden1 && fix.gpsDateTime != hidden2;
    });
    store_.filterOn();
    // Both 10:00:30 and the hidden 10:04:30 are now followed first by the 10:10:00 fix, so neither
    // gets an exact or a free fix, and the span starts at 10:10:00.
    EXPECT_EQ(chooseFixForPhoto(store_, logTime("2008/05/12 10:00:30")).kind,
              FixChoiceKind::FixHoldsPhoto);
    EXPECT_EQ(chooseFixForPhoto(store_, hidden2).kind, FixChoiceKind::FixHoldsPhoto);
    EXPECT_FALSE(liesInLogSpan(store_, hidden1));
    EXPECT_TRUE(liesInLogSpan(store_, logTime("2008/05/12 10:10:00")));
}

TEST_F(FixChoiceTest, SpanIncludesItsBoundsAndLeavesTheCursorAlone) {
    struct Case {
        const char* time;
        bool inside;
    };
    // Both ends of the log, 10:00:00 and 12:30:00, count as inside, one second past either does
    // not, and 11:00:00 between two fixes is inside. The cursor is reset to row 1 on each pass, so
    // the check after the call tests that call alone.
    for (const Case& c : {Case{"2008/05/12 10:00:00", true}, Case{"2008/05/12 09:59:59", false},
                          Case{"2008/05/12 12:30:00", true}, Case{"2008/05/12 12:30:01", false},
                          Case{"2008/05/12 11:00:00", true}}) {
        store_.moveTo(1);
        EXPECT_EQ(liesInLogSpan(store_, logTime(c.time)), c.inside) << c.time;
        EXPECT_EQ(store_.cursorRow(), 1u);
    }
    // A store with no fixes has no span, so no time lies in it.
    LogStore empty;
    EXPECT_FALSE(liesInLogSpan(empty, logTime("2008/05/12 10:00:00")));
}

TEST_F(FixChoiceTest, ExactSearchMovesOnlyToAFixLoggedAtThatSecond) {
    store_.moveTo(1);
    // 11:19:59 is one second short of the fix at row 3: no match, and the cursor stays on row 1.
    EXPECT_FALSE(gotoFixAtTime(store_, logTime("2008/05/12 11:19:59")));
    EXPECT_EQ(store_.cursorRow(), 1u);
    EXPECT_TRUE(gotoFixAtTime(store_, logTime("2008/05/12 11:20:00")));
    EXPECT_EQ(store_.cursorRow(), 3u);
}

// Two fixes share 10:05:00 in rows 1 and 2; both the exact match and the following fix for
// 10:01:00 resolve to row 1, the earlier of the pair.
TEST(FixChoice, EqualTimesChooseTheFirstOfThem) {
    LogStore store;
    test::assignLog(store,
                    "2008/05/12 10:00:00,1,E,1,N,0,0,1,1,,,\n"
                    "2008/05/12 10:05:00,2,E,2,N,0,0,1,1,,,\n"
                    "2008/05/12 10:05:00,3,E,3,N,0,0,1,1,,,\n");
    EXPECT_EQ(chooseFixForPhoto(store, logTime("2008/05/12 10:05:00")).kind,
              FixChoiceKind::ExactTime);
    EXPECT_EQ(store.cursorRow(), 1u);
    EXPECT_EQ(chooseFixForPhoto(store, logTime("2008/05/12 10:01:00")).kind,
              FixChoiceKind::FollowingFix);
    EXPECT_EQ(store.cursorRow(), 1u);
}

// A listener that only counts cursorMoved calls and keeps the last row reported, so a test can see
// how often the grid would be told.
class CursorCounter : public LogStoreListener {
public:
    void viewReset() override {}
    void fixesChanged() override {}
    void cursorMoved(std::size_t row) override {
        ++moves;
        lastRow = row;
    }
    int moves = 0;
    std::size_t lastRow = 0;
};

TEST_F(FixChoiceTest, FindPictureTellsTheGridOnceWhenTheSearchIsDone) {
    CursorCounter counter;
    store_.setListener(&counter);
    // 11:20:00 matches the fix at row 3 exactly; one notification for row 3 is expected, and
    // display must not be left suspended afterwards.
    findPictureInLog(store_, logTime("2008/05/12 11:20:00"));
    EXPECT_EQ(counter.moves, 1);
    EXPECT_EQ(counter.lastRow, 3u);
    EXPECT_FALSE(store_.displaySuspended());
    // 11:20:01 lies 1:09:59 before the 12:30:00 fix, outside the window, and the cursor is
    // expected to stay on row 3.
    findPictureInLog(store_, logTime("2008/05/12 11:20:01"));
    EXPECT_EQ(store_.cursorRow(), 3u);
    // The listener is removed because the fixture's store outlives counter, a local of this test.
    store_.setListener(nullptr);
}

}  // namespace
}  // namespace corvane
