/*
 * Exercises LogStore over a small file written to a temporary directory. Loading sorts the fixes
 * into a view by time, the cursor moves and searches over that view, a filter predicate narrows
 * it, and edits and deletions change only the fixes in memory. position() counts from 1, with 0
 * for an empty view, while moveTo, viewFix and listener rows count from 0. Reloading keeps the
 * filter on and drops edits. A listener receives reset, change and cursor notices, which
 * suspendDisplay holds back until the matching resumeDisplay.
 */
#include "tracklog/log_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_paths.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

using test::TempDir;
using test::writeFileBytes;

// Five fixes out of time order; two share a time, one has none.
constexpr const char* kLog =
    "2008/03/15 12:00:20,113.3,E,22.3,N,30,30,1,1,,c.jpg,\r\n"
    "2008/03/15 12:00:00,113.1,E,22.1,N,10,10,1,1,,,first\r\n"
    "2008/03/15 12:00:20,113.4,E,22.4,N,40,40,-1,1,,,\r\n"
    ",113.0,E,22.0,N,0,0,1,1,,,\r\n"
    "2008/03/15 12:00:10,113.2,E,22.2,N,20,20,2,2,/p,IMG_0002.JPG,\r\n";

class LogStoreTest : public ::testing::Test {
protected:
    // Every test reads the same file afresh, so edits made in one test never reach another.
    void SetUp() override {
        writeFileBytes(dir_ / "log.nav", kLog);
        store_.load(dir_ / "log.nav");
    }

    // The longitudes 113.0 to 113.4 tell the five fixes apart, so this list gives the view's
    // order.
    std::vector<double> viewLongitudes() const {
        std::vector<double> out;
        for (std::size_t row = 0; row < store_.recordCount(); ++row) {
            out.push_back(store_.viewFix(row).longitude);
        }
        return out;
    }

    TempDir dir_;
    LogStore store_;
};

// The fix with no time comes first, then ascending times, with the two 12:00:20 fixes kept in file
// order (113.3 before 113.4). Loading leaves the cursor on the first row.
TEST_F(LogStoreTest, OrdersByTimeStablyWithNullTimesFirst) {
    EXPECT_TRUE(store_.isOpen());
    EXPECT_EQ(viewLongitudes(), (std::vector<double>{113.0, 113.1, 113.2, 113.3, 113.4}));
    EXPECT_EQ(store_.position(), 1u);
}

// Steps from first() with next() until endReached. next on the last row sets endReached without
// moving the cursor, and last() clears it again.
TEST_F(LogStoreTest, NavigatesTheView) {
    store_.first();
    EXPECT_FALSE(store_.endReached());
    std::size_t visited = 0;
    while (!store_.endReached()) {
        ++visited;
        EXPECT_EQ(store_.position(), visited);
        store_.next();
    }
    EXPECT_EQ(visited, 5u);
    EXPECT_EQ(store_.position(), 5u);  // next past the end leaves the cursor on the last fix
    store_.last();
    EXPECT_EQ(store_.field(Field::Longitude).asFloat(), 113.4);
    EXPECT_FALSE(store_.endReached());
}

// Column names match case-insensitively. A missing time is null and reads as a default DateTime,
// while an empty path column is empty text, not null.
TEST_F(LogStoreTest, ReadsFieldsByNameWithNulls) {
    store_.first();  // the fix without a time
    EXPECT_TRUE(store_.fieldByName("gps_datetime").isNull());
    EXPECT_EQ(store_.fieldByName("GPS_DATETIME").asDateTime(), DateTime());
    store_.next();
    EXPECT_EQ(store_.fieldByName("Gps_DateTime").asText(), "2008/03/15 12:00:00");
    EXPECT_EQ(store_.fieldByName("ALTITUDE").asInteger(), 10);
    EXPECT_EQ(store_.fieldByName("reserved").asText(), "first");
    EXPECT_EQ(store_.fieldByName("PATH").asText(), "");
    EXPECT_FALSE(store_.fieldByName("PATH").isNull());
    EXPECT_THROW(store_.fieldByName("NOPE"), std::invalid_argument);
}

// moveTo(3) is row 3, position 4. Once the filter keeps only mode 2, that mode-1 fix is outside
// the view, so gotoBookmark fails and the cursor stays where filterOn put it, on the first row.
TEST_F(LogStoreTest, BookmarksReturnToTheSameFix) {
    store_.moveTo(3);
    const LogStore::Bookmark mark = store_.bookmark();
    store_.first();
    EXPECT_TRUE(store_.gotoBookmark(mark));
    EXPECT_EQ(store_.position(), 4u);

    store_.setFilterPredicate([](const TrackPoint& fix) { return fix.mode == 2; });
    store_.filterOn();
    EXPECT_FALSE(store_.gotoBookmark(mark));  // filtered out: the cursor stays
    EXPECT_EQ(store_.position(), 1u);
}

// filterOn calls the predicate once for each fix in time order, even with the cursor elsewhere. It
// keeps the four fixes with a positive mode and drops the landmark at 113.4 (mode -1).
TEST_F(LogStoreTest, FilterEvaluatesEachFixOnceInTimeOrder) {
    std::vector<double> seen;
    store_.setFilterPredicate([&seen](const TrackPoint& fix) {
        seen.push_back(fix.longitude);
        return fix.mode > 0;
    });
    store_.moveTo(2);
    store_.filterOn();
    EXPECT_EQ(seen, (std::vector<double>{113.0, 113.1, 113.2, 113.3, 113.4}));
    EXPECT_EQ(viewLongitudes(), (std::vector<double>{113.0, 113.1, 113.2, 113.3}));
    EXPECT_EQ(store_.position(), 1u);

    // Counting and moving do not judge fixes again.
    seen.clear();
    store_.last();
    EXPECT_EQ(store_.recordCount(), 4u);
    EXPECT_TRUE(seen.empty());

    store_.filterOff();
    EXPECT_EQ(store_.recordCount(), 5u);
    EXPECT_TRUE(seen.empty());
}

// Mode 1 leaves 113.0, 113.1 and 113.3, and deleting the first leaves two. Reloading brings all
// three back unedited, with the filter still on.
TEST_F(LogStoreTest, LoadKeepsTheFilterOnAndDiscardsEdits) {
    store_.setFilterPredicate([](const TrackPoint& fix) { return fix.mode == 1; });
    store_.filterOn();
    store_.first();
    store_.setField(Field::FileName, FieldValue(std::string("x.jpg")));
    store_.deleteCurrent();
    EXPECT_EQ(store_.recordCount(), 2u);

    store_.load(dir_ / "log.nav");
    EXPECT_TRUE(store_.filtered());
    EXPECT_EQ(viewLongitudes(), (std::vector<double>{113.0, 113.1, 113.3}));
    EXPECT_EQ(store_.viewFix(0).fileName.view(), "");
}

// Text comparison ignores case, so "img_0002.jpg" finds IMG_0002.JPG at position 3. A numeric
// column is matched by its text, so "40" finds 113.4 at position 5.
TEST_F(LogStoreTest, LocateIgnoresCaseAndKeepsTheCursorWhenNothingMatches) {
    store_.moveTo(1);
    EXPECT_TRUE(store_.locate(Field::FileName, "img_0002.jpg"));
    EXPECT_EQ(store_.position(), 3u);
    EXPECT_FALSE(store_.locate(Field::FileName, "missing.jpg"));
    EXPECT_EQ(store_.position(), 3u);
    EXPECT_TRUE(store_.locate(Field::Altitude, "40"));
    EXPECT_EQ(store_.position(), 5u);
}

// gotoNearest goes to the first fix whose time is not earlier than the one asked for, skipping the
// fix with no time. If every time is earlier, it goes to the last fix.
TEST_F(LogStoreTest, GoesToTheFirstFixNotEarlierThanATime) {
    struct Case {
        CivilTime time;
        std::size_t position;
    };
    const Case cases[] = {
        {{2008, 3, 15, 11, 0, 0}, 2},   // before all timed fixes: the first timed one
        {{2008, 3, 15, 12, 0, 5}, 3},   // between 12:00:00 and 12:00:10
        {{2008, 3, 15, 12, 0, 10}, 3},  // exact
        {{2008, 3, 15, 12, 0, 20}, 4},  // the first of two equal times
        {{2008, 3, 15, 13, 0, 0}, 5},   // after the last: the last fix
    };
    for (const auto& c : cases) {
        store_.gotoNearest(DateTime::fromCivil(c.time));
        EXPECT_EQ(store_.position(), c.position) << formatLogDateTime(DateTime::fromCivil(c.time));
    }
}

// setField writes only to memory: the 300-character path is cut to 256, an empty FieldValue makes
// the altitude null, and the file bytes stay as read.
TEST_F(LogStoreTest, EditsStayInMemoryAndKeepTheirPlace) {
    const std::string before = test::readFileBytes(dir_ / "log.nav");
    store_.moveTo(1);
    store_.setField(Field::Path, FieldValue(std::string(300, 'p')));
    store_.setField(Field::FileName, FieldValue(std::string("IMG_1.JPG")));
    store_.setField(Field::Altitude, FieldValue());
    EXPECT_EQ(store_.position(), 2u);
    EXPECT_EQ(store_.current().path.view(), std::string(256, 'p'));
    EXPECT_EQ(store_.current().fileName.view(), "IMG_1.JPG");
    EXPECT_TRUE(store_.current().isNull(Field::Altitude));
    store_.setField(Field::Altitude, FieldValue(std::int32_t{12}));
    EXPECT_EQ(fieldText(store_.current(), Field::Altitude), "12");
    EXPECT_EQ(test::readFileBytes(dir_ / "log.nav"), before);
}

// Deleting 113.1 moves the cursor to the fix after it, 113.2, and deleting the last fix moves it
// to the new last, 113.3. allFixes shrinks too, to three.
TEST_F(LogStoreTest, DeleteMovesToTheNextFixOrTheNewLast) {
    store_.moveTo(1);
    store_.deleteCurrent();
    EXPECT_EQ(viewLongitudes(), (std::vector<double>{113.0, 113.2, 113.3, 113.4}));
    EXPECT_EQ(store_.current().longitude, 113.2);
    store_.last();
    store_.deleteCurrent();
    EXPECT_EQ(store_.current().longitude, 113.3);
    EXPECT_EQ(store_.allFixes().size(), 3u);

    // Bookmarks and nearest-time search still work on the shortened log.
    store_.gotoNearest(DateTime::fromCivil({2008, 3, 15, 12, 0, 15}));
    // The remaining times are none, 12:00:10 and 12:00:20, so 12:00:15 lands on the 12:00:20 fix.
    EXPECT_EQ(store_.current().longitude, 113.3);
}

// A missing file opens as an empty store with position 0 and endReached set, and so does an empty
// file. A line of 2047 characters makes load throw LogReadError and leaves the store closed and
// empty.
TEST(LogStoreLoadTest, MissingFileOpensEmptyAndBadFileLeavesTheStoreClosed) {
    const TempDir dir;
    LogStore store;
    store.load(dir / "gps_log.nav");
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.recordCount(), 0u);
    EXPECT_TRUE(store.endReached());
    EXPECT_EQ(store.position(), 0u);

    writeFileBytes(dir / "empty.nav", "");
    store.load(dir / "empty.nav");
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.recordCount(), 0u);

    writeFileBytes(dir / "bad.nav", "2008/03/15,1,E\r\n" + std::string(2047, 'x') + "\r\n");
    EXPECT_THROW(store.load(dir / "bad.nav"), LogReadError);
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.recordCount(), 0u);
    store.filterOn();  // does nothing on a closed store
    EXPECT_FALSE(store.isOpen());
}

// Turns each notice into a string in arrival order, so tests can compare whole sequences.
class RecordingListener : public LogStoreListener {
public:
    void viewReset() override { events.push_back("reset"); }
    void fixesChanged() override { events.push_back("changed"); }
    void cursorMoved(std::size_t row) override {
        events.push_back("cursor " + std::to_string(row));
    }
    std::vector<std::string> events;
};

// Two suspends need two resumes before anything is sent. Held notices are merged: an edit and
// cursor moves come out as one change plus the final cursor row, and a filter change reports a
// reset in place of the edit's change.
TEST_F(LogStoreTest, SuspendedDisplayHoldsNoticesUntilTheLastResume) {
    RecordingListener listener;
    store_.setListener(&listener);
    store_.moveTo(2);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"cursor 2"}));

    listener.events.clear();
    store_.suspendDisplay();
    store_.suspendDisplay();
    store_.first();
    store_.next();
    store_.setField(Field::FileName, FieldValue(std::string("a.jpg")));
    store_.resumeDisplay();
    EXPECT_TRUE(listener.events.empty());
    store_.resumeDisplay();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"changed", "cursor 1"}));

    listener.events.clear();
    store_.suspendDisplay();
    store_.filterOn();
    store_.setField(Field::FileName, FieldValue(std::string("b.jpg")));
    store_.resumeDisplay();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"reset", "cursor 0"}));
    // listener is a local that is destroyed before the fixture's store_, so it is detached first.
    store_.setListener(nullptr);
}

}  // namespace
}  // namespace corvane
