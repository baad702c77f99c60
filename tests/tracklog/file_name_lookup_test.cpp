// Finding a FILENAME goes through an index the store keeps beside its fixes. Whatever happens to
// the fixes (edits, deletions, filters, loads), the index must find exactly what a scan of the
// view finds, and the cursor must land on the same row.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_paths.h"
#include "tracklog/log_store.h"
#include "tracklog/text_encoding.h"

namespace corvane {
namespace {

// Names shared between fixes (in several letter cases), across journeys and kinds, so that
// filters hide some holders of a name and not others.
constexpr const char* kLog =
    "2008/05/12 10:00:00,113.1,E,22.1,N,0,0,1,1,/a,a.jpg,\r\n"
    "2008/05/12 10:00:10,113.2,E,22.2,N,0,0,1,1,,,\r\n"
    "2008/05/12 10:00:20,113.3,E,22.3,N,0,0,2,2,/b,A.JPG,\r\n"
    "2008/05/12 10:00:30,113.4,E,22.4,N,0,0,2,2,/b,b.jpg,\r\n"
    "2008/05/12 10:00:40,113.5,E,22.5,N,0,0,1,3,,,\r\n"
    "2008/05/12 10:00:50,113.6,E,22.6,N,0,0,-1,0,/c,\xC3\x89t\xC3\xA9.jpg,\r\n"
    "2008/05/12 10:01:00,113.7,E,22.7,N,0,0,1,3,/d,a.jpg,\r\n";

const std::string kLongName = std::string(300, 'n') + ".jpg";

// Every name a step may give, in other letter cases too, plus names nobody holds.
const std::vector<std::string> kProbes = {"a.jpg",
                                          "A.jpg",
                                          "b.JPG",
                                          "\xC3\xA9t\xC3\xA9.jpg",
                                          "\xC3\x89T\xC3\x89.JPG",
                                          "new.jpg",
                                          "NEW.JPG",
                                          "c.jpg",
                                          kLongName,
                                          std::string(256, 'n'),
                                          "missing.jpg"};

// The search as a plain scan of the view.
std::optional<std::size_t> firstRowNamed(const LogStore& store, const std::string& name) {
    for (std::size_t row = 0; row < store.recordCount(); ++row) {
        if (equalsIgnoringCase(store.viewFix(row).fileName.view(), name)) {
            return row;
        }
    }
    return std::nullopt;
}

struct Step {
    std::string what;
    std::function<void(LogStore&, const std::filesystem::path& log)> apply;
};

Step rename(std::size_t row, std::string name) {
    return {"name row " + std::to_string(row) + " '" + name.substr(0, 12) + "'",
            [row, name](LogStore& store, const std::filesystem::path&) {
                store.moveTo(row);
                store.setField(Field::FileName, FieldValue(name));
            }};
}
Step clearName(std::size_t row) {
    return {"clear row " + std::to_string(row),
            [row](LogStore& store, const std::filesystem::path&) {
                store.moveTo(row);
                store.setField(Field::FileName, FieldValue());
            }};
}
Step editOtherFields(std::size_t row) {
    return {"edit row " + std::to_string(row),
            [row](LogStore& store, const std::filesystem::path&) {
                store.moveTo(row);
                store.setField(Field::Path, FieldValue(std::string("/elsewhere")));
                store.setField(Field::Altitude, FieldValue(std::int32_t{7}));
            }};
}
Step deleteRow(std::size_t row) {
    return {"delete row " + std::to_string(row),
            [row](LogStore& store, const std::filesystem::path&) {
                store.moveTo(row);
                store.deleteCurrent();
            }};
}
Step filterJourney(std::int32_t journey) {
    return {"filter journey " + std::to_string(journey),
            [journey](LogStore& store, const std::filesystem::path&) {
                store.setFilterPredicate(
                    [journey](const TrackPoint& fix) { return fix.journeyIndex == journey; });
                store.filterOn();
            }};
}
Step filterTrack() {
    return {"filter track fixes", [](LogStore& store, const std::filesystem::path&) {
                store.setFilterPredicate([](const TrackPoint& fix) { return fix.mode > 0; });
                store.filterOn();
            }};
}
Step filterOff() {
    return {"filter off", [](LogStore& store, const std::filesystem::path&) { store.filterOff(); }};
}
Step reload() {
    return {"reload", [](LogStore& store, const std::filesystem::path& log) { store.load(log); }};
}
Step closeAndOpen() {
    return {"close and open", [](LogStore& store, const std::filesystem::path&) {
                store.close();
                store.open();
            }};
}

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

const Sequence kSequences[] = {
    {"record, rename and clear",
     {rename(1, "new.jpg"), rename(1, "NEW.JPG"), rename(4, "new.jpg"), clearName(1),
      rename(3, "a.jpg"), clearName(0), clearName(3)}},
    {"edits of other fields change nothing", {editOtherFields(0), editOtherFields(1)}},
    {"a name cut to the field's width", {rename(2, kLongName), rename(5, "c.jpg")}},
    {"deletions move later fixes up",
     {deleteRow(0), rename(0, "b.jpg"), deleteRow(1), deleteRow(3), rename(3, "a.jpg"),
      deleteRow(0), deleteRow(0), deleteRow(0)}},
    {"filters hide holders of a name",
     {filterJourney(3), rename(0, "b.jpg"), filterJourney(2), deleteRow(0), filterOff(),
      filterTrack(), clearName(0), filterOff()}},
    {"deleting and recording while filtered",
     {filterTrack(), deleteRow(1), rename(1, "\xC3\xA9T\xC3\xA9.jpg"), deleteRow(0), filterOff(),
      deleteRow(3)}},
    {"loads discard edits", {rename(1, "new.jpg"), deleteRow(0), reload(), rename(2, "c.jpg")}},
    {"loads keep the filter", {filterJourney(1), rename(1, "c.jpg"), reload(), filterOff()}},
    {"closing empties the log", {rename(1, "new.jpg"), closeAndOpen(), reload()}},
};

class FileNameLookupTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { test::writeFileBytes(dir_ / "log.nav", kLog); }

    // Every probe, by the store and by a scan: found or not, and the row the cursor goes to. The
    // cursor is put back afterwards so that the next step acts where the sequence means.
    void expectLookupsAgreeWithAScan(LogStore& store, const std::string& after) {
        for (const std::string& probe : kProbes) {
            SCOPED_TRACE("after " + after + ", looking for '" + probe.substr(0, 12) + "'");
            const std::optional<std::size_t> expected = firstRowNamed(store, probe);
            const std::size_t cursor = store.cursorRow();
            EXPECT_EQ(store.locate(Field::FileName, probe), expected.has_value());
            EXPECT_EQ(store.cursorRow(), expected.value_or(cursor));
            if (!store.empty()) {
                store.moveTo(cursor);
            }
        }
    }

    test::TempDir dir_;
};

// Looking up after every step keeps the index built while the fixes change; looking up only at
// the end builds it from whatever the steps left.
TEST_P(FileNameLookupTest, FindsWhatAScanOfTheViewFinds) {
    const bool lookUpAfterEveryStep = GetParam();
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.name);
        LogStore store;
        store.load(dir_ / "log.nav");
        if (lookUpAfterEveryStep) {
            expectLookupsAgreeWithAScan(store, "the load");
        }
        for (const Step& step : sequence.steps) {
            step.apply(store, dir_ / "log.nav");
            if (lookUpAfterEveryStep) {
                expectLookupsAgreeWithAScan(store, step.what);
            }
        }
        expectLookupsAgreeWithAScan(store, "the last step");
    }
}

INSTANTIATE_TEST_SUITE_P(LookUps, FileNameLookupTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterEveryStep" : "AtTheEnd";
                         });

TEST(FileNameLookupEdgeTest, TheEmptyNameFindsTheFirstFixWithoutAName) {
    LogStore store;
    store.assign({TrackPoint{}, TrackPoint{}});
    store.moveTo(1);
    store.setField(Field::FileName, FieldValue(std::string("x.jpg")));
    store.moveTo(1);
    EXPECT_TRUE(store.locate(Field::FileName, "X.JPG"));  // builds the index
    EXPECT_TRUE(store.locate(Field::FileName, ""));
    EXPECT_EQ(store.cursorRow(), 0u);
}

}  // namespace
}  // namespace corvane
