/*
 * Holds a loaded track log: fixes sorted by GPS time, their journey runs, a count of fixes that
 * hold a record, and a view of ascending fix indices with a cursor that navigation, lookup and
 * edits act on. orderLog sorts and groups the fixes; load, assign and replace adopt the result,
 * and filterOn, filterOff and showView rebuild or replace the view. Edits keep runs, the count and
 * a lazily built file-name index in step with the fixes. Notices go to a listener, and while
 * display is suspended they are held and replayed once by the outermost resumeDisplay.
 */
#include "tracklog/log_store.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "tracklog/log_file_reader.h"
#include "tracklog/text_encoding.h"
#include "tracklog/value_text.h"

namespace corvane {

// A null text field reads as an empty string, any other null field as a default-constructed value.
// Fields not listed in the switch are read as text through fieldText.
FieldValue FieldValue::of(const TrackPoint& fix, Field field) {
    if (fix.isNull(field)) {
        if (fieldType(field) == FieldType::Text) {
            return FieldValue(std::string());
        }
        return {};
    }
    switch (field) {
        case Field::GpsDateTime:
            return FieldValue(fix.gpsDateTime);
        case Field::Longitude:
            return FieldValue(fix.longitude);
        case Field::Latitude:
            return FieldValue(fix.latitude);
        case Field::Speed:
            return FieldValue(fix.speed);
        case Field::Altitude:
            return FieldValue(fix.altitude);
        case Field::Mode:
            return FieldValue(fix.mode);
        case Field::JourneyIndex:
            return FieldValue(fix.journeyIndex);
        default:
            return FieldValue(fieldText(fix, field));
    }
}

std::int32_t FieldValue::asInteger() const {
    struct Visitor {
        std::int32_t operator()(std::monostate) const { return 0; }
        // seconds() divided by kSecondsPerDay, truncated toward zero: a time of one and a half
        // days gives 1.
        std::int32_t operator()(DateTime value) const {
            return static_cast<std::int32_t>(value.seconds() / DateTime::kSecondsPerDay);
        }
        std::int32_t operator()(double value) const {
            // nearbyint follows the current rounding mode; in the default mode halves go to the
            // even neighbour, so 2.5 gives 2 and 3.5 gives 4.
            return static_cast<std::int32_t>(std::nearbyint(value));
        }
        std::int32_t operator()(std::int32_t value) const { return value; }
        std::int32_t operator()(const std::string& value) const {
            return parseLogInteger(value).value_or(0);
        }
    };
    return std::visit(Visitor{}, value_);
}

double FieldValue::asFloat() const {
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(DateTime value) const { return value.days(); }
        double operator()(double value) const { return value; }
        double operator()(std::int32_t value) const { return value; }
        double operator()(const std::string& value) const {
            return parseLogFloat(value).value_or(0);
        }
    };
    return std::visit(Visitor{}, value_);
}

DateTime FieldValue::asDateTime() const {
    struct Visitor {
        DateTime operator()(std::monostate) const { return {}; }
        DateTime operator()(DateTime value) const { return value; }
        DateTime operator()(double value) const { return DateTime::fromDays(value); }
        DateTime operator()(std::int32_t value) const { return DateTime::fromDays(value); }
        DateTime operator()(const std::string& value) const {
            return parseLogDateTime(value).value_or(DateTime());
        }
    };
    return std::visit(Visitor{}, value_);
}

std::string FieldValue::asText() const {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(DateTime value) const { return formatLogDateTime(value); }
        std::string operator()(double value) const { return formatFloat(value); }
        std::string operator()(std::int32_t value) const { return formatInteger(value); }
        std::string operator()(const std::string& value) const { return value; }
    };
    return std::visit(Visitor{}, value_);
}

namespace {

void orderByTime(std::vector<TrackPoint>& fixes) {
    const auto earlier = [&fixes](std::uint32_t a, std::uint32_t b) {
        return fixes[a].gpsDateTime < fixes[b].gpsDateTime;
    };
    // An already ordered log returns here without allocating the index vector.
    if (std::is_sorted(fixes.begin(), fixes.end(), [](const TrackPoint& a, const TrackPoint& b) {
            return a.gpsDateTime < b.gpsDateTime;
        })) {
        return;
    }
    // Sort an index vector rather than the fixes, then move each fix once along the permutation's
    // cycles: the fixes are large, and a second copy of them would double the memory of a load.
    std::vector<std::uint32_t> order(fixes.size());
    std::iota(order.begin(), order.end(), 0u);
    // stable_sort keeps fixes with equal times in their current order.
    std::stable_sort(order.begin(), order.end(), earlier);
    // order[at] names the fix that belongs at position at. Each cycle moves every fix once and
    // sets order[at] to at so later starts skip it. With order [2,0,1]: old fix 2 goes to 0, old
    // fix 1 to 2, and the held fix 0 closes the cycle at 1.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) {
            continue;
        }
        TrackPoint held = std::move(fixes[start]);
        std::uint32_t at = start;
        for (;;) {
            const std::uint32_t from = order[at];
            order[at] = at;
            if (from == start) {
                fixes[at] = std::move(held);
                break;
            }
            fixes[at] = std::move(fixes[from]);
            at = from;
        }
    }
}

}  // namespace

OrderedLog orderLog(std::vector<TrackPoint> fixes) {
    // Views and runs store fix indices as uint32, so a larger log is refused before sorting.
    if (fixes.size() > UINT32_MAX) {
        throw std::length_error("a log holds at most 4294967295 fixes");
    }
    orderByTime(fixes);
    JourneyRuns runs(fixes);
    const auto recorded =
        static_cast<std::size_t>(std::count_if(fixes.begin(), fixes.end(), holdsRecord));
    return {std::move(fixes), std::move(runs), recorded};
}

LogStore::LogStore() = default;

void LogStore::load(const std::filesystem::path& file) {
    // Closing first frees the old log before the file is read; if reading throws, the store stays
    // closed.
    close();
    assign(readLogFile(file));
}

void LogStore::assign(std::vector<TrackPoint> fixes) {
    OrderedLog log;
    try {
        log = orderLog(std::move(fixes));
    } catch (const std::length_error&) {
        close();
        throw;
    }
    adopt(std::move(log));
    // The stored predicate applies again only if filtering was on.
    rebuildView(filtered_);
}

OrderedLog LogStore::replace(OrderedLog log, std::vector<std::uint32_t> view, Predicate predicate) {
    // The log given up goes back to the caller, but its view does not; the new view is installed
    // as given, with no pass over the fixes.
    OrderedLog previous{std::move(fixes_), std::move(runs_), recordedFixes_};
    adopt(std::move(log));
    showView(std::move(view), std::move(predicate));
    return previous;
}

void LogStore::adopt(OrderedLog log) {
    // The file-name index described the old fixes, so it is dropped and rebuilt on the next
    // file-name lookup. The view is left for the caller to rebuild or replace.
    fileNames_.reset();
    fixes_ = std::move(log.fixes);
    runs_ = std::move(log.runs);
    recordedFixes_ = log.recordedFixes;
    open_ = true;
}

void LogStore::open() {
    if (!open_) {
        open_ = true;
        rebuildView(filtered_);
    }
}

void LogStore::close() {
    fileNames_.reset();
    fixes_.clear();
    fixes_.shrink_to_fit();
    runs_ = JourneyRuns();
    recordedFixes_ = 0;
    view_.clear();
    view_.shrink_to_fit();
    open_ = false;
    cursor_ = 0;
    endReached_ = true;
    notifyReset();
}

void LogStore::rebuildView(bool applyPredicate) {
    view_.clear();
    view_.reserve(fixes_.size());
    // Indices are pushed in ascending order, which gotoBookmark, locateFileName and gotoNearest
    // search by. With no predicate stored, every fix is kept even when filtering.
    for (std::uint32_t i = 0; i < fixes_.size(); ++i) {
        if (!applyPredicate || !predicate_ || predicate_(fixes_[i])) {
            view_.push_back(i);
        }
    }
    cursor_ = 0;
    endReached_ = view_.empty();
    notifyReset();
    notifyCursor();
}

void LogStore::first() {
    cursor_ = 0;
    endReached_ = view_.empty();
    notifyCursor();
}

void LogStore::next() {
    if (cursor_ + 1 < view_.size()) {
        ++cursor_;
        notifyCursor();
    } else {
        // On the last row the cursor stays and no cursor notice is sent; only endReached_ is set.
        endReached_ = true;
    }
}

void LogStore::last() {
    cursor_ = view_.empty() ? 0 : view_.size() - 1;
    endReached_ = view_.empty();
    notifyCursor();
}

void LogStore::moveTo(std::size_t row) {
    if (row >= view_.size()) {
        throw std::out_of_range("no row " + std::to_string(row) + " in the view");
    }
    cursor_ = row;
    endReached_ = false;
    notifyCursor();
}

const TrackPoint& LogStore::current() const {
    if (view_.empty()) {
        throw std::logic_error("the log view holds no fix");
    }
    return fixes_[view_[cursor_]];
}

FieldValue LogStore::fieldByName(std::string_view name) const {
    const std::optional<Field> found = fieldFromName(name);
    if (!found) {
        throw std::invalid_argument("Field '" + std::string(name) + "' not found");
    }
    return field(*found);
}

LogStore::Bookmark LogStore::bookmark() const {
    if (view_.empty()) {
        // An empty view gives a bookmark without a fix, which gotoBookmark rejects. The bookmark
        // holds a fix index, not a row, so it still finds its fix after the view is rebuilt.
        return {};
    }
    return {view_[cursor_]};
}

bool LogStore::gotoBookmark(const Bookmark& mark) {
    if (!mark.fix) {
        return false;
    }
    // The view lists fix indices in ascending order, so a binary search finds the fix's row.
    const auto found = std::lower_bound(view_.begin(), view_.end(), *mark.fix);
    if (found == view_.end() || *found != *mark.fix) {
        return false;
    }
    moveTo(static_cast<std::size_t>(found - view_.begin()));
    return true;
}

void LogStore::suspendDisplay() {
    ++suspensions_;
}

void LogStore::resumeDisplay() {
    // An unmatched resume is ignored; only the outermost one flushes the held notices.
    if (suspensions_ == 0) {
        return;
    }
    if (--suspensions_ == 0) {
        flushNotices();
    }
}

void LogStore::filterOn() {
    if (!open_) {
        return;
    }
    filtered_ = true;
    rebuildView(true);
}

// Callers must pass ascending fix indices within fixes_: the binary searches and current() rely on
// both.
void LogStore::showView(std::vector<std::uint32_t> view, Predicate predicate) {
    view_ = std::move(view);
    filtered_ = true;
    predicate_ = std::move(predicate);
    cursor_ = 0;
    endReached_ = view_.empty();
    notifyReset();
    notifyCursor();
}

void LogStore::filterOff() {
    // The flag clears even on a closed store, so the next open or assign shows every fix.
    filtered_ = false;
    if (open_) {
        rebuildView(false);
    }
}

bool LogStore::locate(Field field, std::string_view value) {
    // An empty file name falls through to the row-by-row scan below.
    if (field == Field::FileName && !value.empty()) {
        return locateFileName(value);
    }
    const bool text = fieldType(field) == FieldType::Text;
    for (std::size_t row = 0; row < view_.size(); ++row) {
        const TrackPoint& fix = fixes_[view_[row]];
        if (text) {
            const std::string_view stored = field == Field::EW         ? fix.ew.view()
                                            : field == Field::NS       ? fix.ns.view()
                                            : field == Field::Path     ? fix.path.view()
                                            : field == Field::FileName ? fix.fileName.view()
                                                                       : fix.reserved.view();
            if (stored.size() != value.size() || !equalsIgnoringCase(stored, value)) {
                continue;
            }
        } else if (!equalsIgnoringCase(fieldText(fix, field), value)) {
            continue;
        }
        moveTo(row);
        return true;
    }
    return false;
}

bool LogStore::locateFileName(std::string_view name) {
    // The index covers all fixes, not just the view, and is built on first use.
    if (!fileNames_) {
        // Without a record in the log the index is empty: no pass over the fixes needed.
        fileNames_.emplace(recordedFixes_ == 0 ? std::span<const TrackPoint>() : fixes_);
    }
    // Both lists ascend, so the first named fix the view holds sits on the first matching row.
    for (const std::uint32_t fix : fileNames_->fixesNamed(name)) {
        const auto found = std::lower_bound(view_.begin(), view_.end(), fix);
        if (found != view_.end() && *found == fix) {
            moveTo(static_cast<std::size_t>(found - view_.begin()));
            return true;
        }
    }
    return false;
}

void LogStore::gotoNearest(DateTime time) {
    if (view_.empty()) {
        return;
    }
    // Needs the view in fix order over time-sorted fixes: moves to the first row at or after time,
    // or to the last row when every fix is earlier.
    const auto found = std::lower_bound(
        view_.begin(), view_.end(), time,
        [this](std::uint32_t fix, DateTime wanted) { return fixes_[fix].gpsDateTime < wanted; });
    moveTo(found == view_.end() ? view_.size() - 1
                                : static_cast<std::size_t>(found - view_.begin()));
}

void LogStore::setField(Field field, const FieldValue& value) {
    if (view_.empty()) {
        throw std::logic_error("the log view holds no fix to edit");
    }
    TrackPoint& fix = fixes_[view_[cursor_]];
    const bool recordedBefore = holdsRecord(fix);
    switch (fieldType(field)) {
        case FieldType::Text:
            // The old name is copied out before setText changes it, so the index can move this fix
            // from the old name to the new one.
            if (field == Field::FileName && fileNames_) {
                const std::string before = fix.fileName.str();
                fix.setText(field, value.asText());
                fileNames_->rename(view_[cursor_], before, fix.fileName.view());
            } else {
                fix.setText(field, value.asText());
            }
            break;
        case FieldType::DateTime:
            fix.gpsDateTime = value.asDateTime();
            break;
        case FieldType::Float:
        case FieldType::Integer:
            // The null flag follows the value; a null value leaves the stored number as it was.
            fix.setNull(field, value.isNull());
            if (!value.isNull()) {
                switch (field) {
                    case Field::Longitude:
                        fix.longitude = value.asFloat();
                        break;
                    case Field::Latitude:
                        fix.latitude = value.asFloat();
                        break;
                    case Field::Speed:
                        fix.speed = value.asFloat();
                        break;
                    case Field::Altitude:
                        fix.altitude = value.asInteger();
                        break;
                    case Field::Mode:
                        fix.mode = value.asInteger();
                        break;
                    default:
                        fix.journeyIndex = value.asInteger();
                        break;
                }
            }
            break;
    }
    // Runs group fixes by kind and journey, so changing either rebuilds them over every fix.
    if (field == Field::Mode || field == Field::JourneyIndex) {
        runs_ = JourneyRuns(fixes_);
    }
    // Adjusts the count by the difference from before the edit: up one, down one, or unchanged.
    recordedFixes_ += holdsRecord(fix) ? 1 : 0;
    recordedFixes_ -= recordedBefore ? 1 : 0;
    notifyChanged();
}

void LogStore::deleteCurrent() {
    if (view_.empty()) {
        return;
    }
    const std::uint32_t removed = view_[cursor_];
    if (fileNames_) {
        // The index entry is removed while the fix and its name still exist.
        fileNames_->erase(removed, fixes_[removed].fileName.view());
    }
    recordedFixes_ -= holdsRecord(fixes_[removed]) ? 1 : 0;
    fixes_.erase(fixes_.begin() + removed);
    runs_.erase(removed);
    view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    // Erasing a fix shifts every later fix down by one. The view ascends, so only rows from the
    // cursor on hold later fixes: view [1,4,7] with the cursor on 4 becomes [1,6].
    for (std::size_t row = cursor_; row < view_.size(); ++row) {
        --view_[row];
    }
    // The cursor keeps its row, which now shows the next fix, and steps back only when the last
    // row was removed.
    if (cursor_ >= view_.size() && !view_.empty()) {
        cursor_ = view_.size() - 1;
    }
    endReached_ = view_.empty();
    notifyReset();
    notifyCursor();
}

void LogStore::notifyReset() {
    // While display is suspended, each notice only sets its pending flag, so repeats collapse into
    // one.
    if (suspensions_ > 0) {
        pendingReset_ = true;
    } else if (listener_ != nullptr) {
        listener_->viewReset();
    }
}

void LogStore::notifyChanged() {
    if (suspensions_ > 0) {
        pendingChange_ = true;
    } else if (listener_ != nullptr) {
        listener_->fixesChanged();
    }
}

void LogStore::notifyCursor() {
    if (suspensions_ > 0) {
        pendingCursor_ = true;
    } else if (listener_ != nullptr) {
        listener_->cursorMoved(cursor_);
    }
}

void LogStore::flushNotices() {
    const bool reset = pendingReset_;
    const bool change = pendingChange_;
    const bool cursor = pendingCursor_;
    // Flags clear even with no listener, so old notices never carry into a later flush.
    pendingReset_ = pendingChange_ = pendingCursor_ = false;
    if (listener_ == nullptr) {
        return;
    }
    // A reset covers a change, so at most one of the two is sent, then one cursorMoved with the
    // cursor as it now stands.
    if (reset) {
        listener_->viewReset();
    } else if (change) {
        listener_->fixesChanged();
    }
    if (reset || change || cursor) {
        listener_->cursorMoved(cursor_);
    }
}

}  // namespace corvane
