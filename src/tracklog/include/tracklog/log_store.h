#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tracklog/file_name_index.h"
#include "tracklog/journey_runs.h"
#include "tracklog/track_point.h"

namespace corvane {

// A field's value as read through the store: null, or a value of the field's type.
class FieldValue {
public:
    using Variant = std::variant<std::monostate, DateTime, double, std::int32_t, std::string>;

    FieldValue() = default;
    FieldValue(Variant value) : value_(std::move(value)) {}
    static FieldValue of(const TrackPoint& fix, Field field);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Variant& variant() const { return value_; }

    // Reads with the conversions a null field follows: 0, no date, or the empty text.
    std::int32_t asInteger() const;
    double asFloat() const;
    DateTime asDateTime() const;
    std::string asText() const;

private:
    Variant value_;
};

// The fixes of a log in time order, with their runs: the content of a store, made apart from one
// (on any thread) so that a store can take it over at once.
struct OrderedLog {
    std::vector<TrackPoint> fixes;
    JourneyRuns runs;
    // How many of the fixes hold a photo's record (holdsRecord).
    std::size_t recordedFixes = 0;
};

// Whether the fix holds a photo's record: a PATH or a FILENAME.
inline bool holdsRecord(const TrackPoint& fix) {
    return !fix.path.empty() || !fix.fileName.empty();
}

// Orders fixes by time as a store keeps them (fixes with equal times keep their order, fixes
// without a time come first) and cuts them into runs. Throws std::length_error for more than
// 4294967295 fixes.
OrderedLog orderLog(std::vector<TrackPoint> fixes);

// Told what changed in the store. While the display is suspended the notices wait and arrive once,
// when the last suspension ends.
class LogStoreListener {
public:
    virtual ~LogStoreListener() = default;
    // The view's rows changed (load, close, filter, deletion).
    virtual void viewReset() = 0;
    // Field values of fixes in the view changed; the rows stayed.
    virtual void fixesChanged() = 0;
    // The cursor moved to this 0-based view row (meaningless when the view is empty).
    virtual void cursorMoved(std::size_t row) = 0;
};

// The log in memory: every fix of the loaded file in one vector ordered by time (fixes with equal
// times keep their file order, fixes without a time come first), a view of those fixes (all of
// them, or the ones a filter accepted), and a cursor on the view. Edits change memory only: the
// store never writes a file.
class LogStore {
public:
    using Predicate = std::function<bool(const TrackPoint&)>;
    // A remembered fix; stays valid until fixes are loaded or deleted.
    struct Bookmark {
        std::optional<std::uint32_t> fix;
    };

    LogStore();

    // Discards everything and reads file. A missing file gives an open, empty store. When the file
    // cannot be read the store stays closed and the reader's error propagates. With the filter on,
    // the predicate judges the new fixes.
    void load(const std::filesystem::path& file);
    // Replaces the content with fixes (in any order), as a load would.
    void assign(std::vector<TrackPoint> fixes);
    // Replaces the content with log and shows view, as showView does, in one step. Returns the
    // content it held, so that the caller can free it where that keeps no one waiting.
    OrderedLog replace(OrderedLog log, std::vector<std::uint32_t> view, Predicate predicate);
    void open();
    void close();
    bool isOpen() const { return open_; }

    // The view.
    std::size_t recordCount() const { return view_.size(); }
    bool empty() const { return view_.empty(); }
    std::span<const std::uint32_t> view() const { return view_; }
    const TrackPoint& viewFix(std::size_t row) const { return fixes_[view_[row]]; }
    std::span<const TrackPoint> allFixes() const { return fixes_; }
    const JourneyRuns& runs() const { return runs_; }
    // How many fixes of the log hold a photo's record: none means there is nothing to clear and
    // no name to look up, whatever the size of the log.
    std::size_t recordedFixes() const { return recordedFixes_; }

    // The cursor.
    void first();
    void next();
    void last();
    bool endReached() const { return endReached_; }
    // 1-based position of the cursor's fix in the view; 0 when the view is empty.
    std::size_t position() const { return view_.empty() ? 0 : cursor_ + 1; }
    std::size_t cursorRow() const { return cursor_; }
    // Moves the cursor to a 0-based row of the view.
    void moveTo(std::size_t row);
    bool hasCurrent() const { return !view_.empty(); }
    const TrackPoint& current() const;

    FieldValue fieldByName(std::string_view name) const;
    FieldValue field(Field field) const { return FieldValue::of(current(), field); }

    Bookmark bookmark() const;
    // Returns to the remembered fix; false (cursor unchanged) when it is no longer in the view.
    bool gotoBookmark(const Bookmark& mark);

    // Suspensions nest; the listener hears of changes when the last one ends.
    void suspendDisplay();
    void resumeDisplay();
    bool displaySuspended() const { return suspensions_ > 0; }
    void setListener(LogStoreListener* listener) { listener_ = listener; }

    void setFilterPredicate(Predicate predicate) { predicate_ = std::move(predicate); }
    // Evaluates the predicate once per fix, in time order; the view becomes the accepted fixes.
    void filterOn();
    void filterOff();
    bool filtered() const { return filtered_; }
    // Shows view (ascending indices of the fixes, those predicate accepts, worked out elsewhere)
    // as the filtered view, with the cursor on its first fix; predicate judges later loads.
    void showView(std::vector<std::uint32_t> view, Predicate predicate);

    // Moves to the first fix of the view whose field equals value, ignoring case. Returns false and
    // leaves the cursor where it was when there is none. A FILENAME is found through an index of
    // the names the log holds, built on the first such search and kept in step with every change
    // after it; other fields are searched fix by fix.
    bool locate(Field field, std::string_view value);
    // Moves to the first fix not earlier than time, or to the last fix when there is none.
    void gotoNearest(DateTime time);

    // Changes a field of the cursor's fix in memory (edit, set, post in one step). Texts are cut to
    // the field's width; a null value makes the field null. The fix keeps its place in the view.
    void setField(Field field, const FieldValue& value);
    // Removes the cursor's fix; the cursor moves to the next fix, or to the new last one.
    void deleteCurrent();

private:
    void adopt(OrderedLog log);
    void rebuildView(bool applyPredicate);
    void notifyReset();
    void notifyChanged();
    void notifyCursor();
    void flushNotices();
    bool locateFileName(std::string_view name);

    std::vector<TrackPoint> fixes_;
    JourneyRuns runs_;
    std::size_t recordedFixes_ = 0;
    std::vector<std::uint32_t> view_;
    std::size_t cursor_ = 0;
    bool endReached_ = true;
    bool open_ = true;
    bool filtered_ = false;
    Predicate predicate_;
    // Built by the first search for a file name after a load; dropped when the fixes are replaced.
    std::optional<FileNameIndex> fileNames_;
    int suspensions_ = 0;
    bool pendingReset_ = false;
    bool pendingChange_ = false;
    bool pendingCursor_ = false;
    LogStoreListener* listener_ = nullptr;
};

}  // namespace corvane
