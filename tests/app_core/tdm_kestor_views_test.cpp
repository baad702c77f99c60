/*
 * Checks how the data module shows a log through filtered views. Opening a log builds a tree of an
 * All node, kind nodes and journey nodes, selects the first journey, filters the view to it and
 * fills the statistics panel. After that, tree changes and clicks switch the filter mode by the
 * level of the node picked, and the landmark and window filters narrow the view further. A failed
 * load keeps the earlier log, view and tree. Preparing a view or a log only reads the module, and
 * the result takes effect only when shown; a stop callback that returns false abandons the work.
 */
#include <gtest/gtest.h>

#include "tdm_kestor.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane::app {
namespace {

using test::TempDir;
using test::writeFileBytes;

// Kind 1: journey 1, then journey 2; kind 2: journey 3; one landmark; one fix of kind 0.
constexpr const char* kLog =
    "2008/03/15 12:00:00,0,E,0,N,10,0,1,1,,,\r\n"
    "2008/03/15 12:00:01,0.001,E,0,N,12,30,1,1,,,\r\n"
    "2008/03/15 12:00:02,0.002,E,0,N,14,30,1,1,,,\r\n"
    "2008/03/15 12:30:00,0.003,E,0,N,20,15,-1,0,,,\r\n"
    "2008/03/15 13:00:00,1,E,0,N,40,50,1,2,,,\r\n"
    "2008/03/15 13:00:05,1.001,E,0,N,45,15,0,2,,,\r\n"
    "2008/03/15 14:00:00,2,E,0,N,5,5,2,3,,,\r\n";

// Parses a log time; value() throws on text that does not parse, so a mistyped time fails the
// test.
DateTime at(const char* text) {
    return parseLogDateTime(text).value();
}

class DataModuleViewsTest : public ::testing::Test {
protected:
    DataModuleViewsTest() {
        writeFileBytes(dir_ / "track.nav", kLog);
        TdmKestor::Environment env;
        // The start-up folder is the temp folder itself, and DataModuleCreate is never called, so
        // no start log is loaded.
        env.workingDirectory = dir_.path();
        env.settingsFile = QString::fromStdString((dir_ / "settings.json").string());
        module_ = std::make_unique<TdmKestor>(env);
    }

    std::string selectedText() const {
        // Empty when no node is selected.
        return module_->FSelectedNode ? module_->FTree.node(*module_->FSelectedNode).text : "";
    }

    std::vector<std::string> viewTimes() const {
        std::vector<std::string> times;
        // recordCount and viewFix cover only the rows the current filter lets through.
        for (std::size_t row = 0; row < module_->CDSKestor.recordCount(); ++row) {
            times.push_back(formatLogDateTime(module_->CDSKestor.viewFix(row).gpsDateTime));
        }
        return times;
    }

    TdmKestor::NodeId nodeWithText(const std::string& text) const {
        for (TdmKestor::NodeId id = 0; id < module_->FTree.size(); ++id) {
            if (module_->FTree.node(id).text == text) {
                return id;
            }
        }
        // Throwing makes a missing node fail the test rather than hand back an id outside the
        // tree.
        throw std::runtime_error("no node " + text);
    }

    TempDir dir_;
    std::unique_ptr<TdmKestor> module_;
};

// A relative name lies in the start-up folder, whatever the process's directory is now.
TEST_F(DataModuleViewsTest, OpenFileSelectsTheFirstJourney) {
    const auto selected = module_->OpenLogFile("track.nav");
    ASSERT_TRUE(selected);
    // A journey node reads as the three-digit journey number, a dot, and the journey's first time.
    EXPECT_EQ(selectedText(), "001.2008/03/15 12:00:00");
    EXPECT_EQ(module_->FFilterMode, kFilterJourney);
    EXPECT_EQ(module_->FSelMode, 1);
    EXPECT_EQ(module_->FSelJourney, 1);
    EXPECT_EQ(viewTimes(), (std::vector<std::string>{"2008/03/15 12:00:00", "2008/03/15 12:00:01",
                                                     "2008/03/15 12:00:02"}));
    EXPECT_EQ(module_->FRangeStart, at("2008/03/15 12:00:00"));
    EXPECT_EQ(module_->FRangeEnd, at("2008/03/15 12:00:02"));
    const auto panel = module_->ShowParameters();
    // 0.001° of longitude at the equator is about 0.111 km, and two such steps give 0.22 km.
    EXPECT_EQ(panel[0].value, "0.22 KMs");
    // The highest speed in journey 1, whose fixes run at 0, 30 and 30.
    EXPECT_EQ(panel[2].value, "30 KMs/h");
    // The journey's 2 s duration, printed as hours, minutes and seconds without padding.
    EXPECT_EQ(panel[5].value, "0:0:2");
    EXPECT_EQ(module_->CDSKestor.position(), 1u);
}

TEST_F(DataModuleViewsTest, TreeNodesSetTheFilterByLevel) {
    module_->OpenLogFile("track.nav");
    module_->TreeView1Change(nodeWithText("All"));
    EXPECT_EQ(module_->FFilterMode, kFilterAllTrack);
    // The five fixes of kinds 1 and 2; the landmark and the kind 0 fix are left out.
    EXPECT_EQ(module_->CDSKestor.recordCount(), 5u);

    module_->TreeView1Change(nodeWithText("2"));
    EXPECT_EQ(module_->FFilterMode, kFilterKind);
    EXPECT_EQ(viewTimes(), (std::vector<std::string>{"2008/03/15 14:00:00"}));

    module_->TreeView1Change(nodeWithText("002.2008/03/15 13:00:00"));
    EXPECT_EQ(module_->FSelMode, 1);
    EXPECT_EQ(module_->FSelJourney, 2);
    // Journey 2 also holds the 13:00:05 fix, but that fix has kind 0 and is not shown.
    EXPECT_EQ(viewTimes(), (std::vector<std::string>{"2008/03/15 13:00:00"}));
}

TEST_F(DataModuleViewsTest, LandmarksThenClickReturnsToTheNode) {
    module_->OpenLogFile("track.nav");
    EXPECT_FALSE(module_->TreeView1Click());  // already showing the node's group

    module_->ShowLandmarks();
    EXPECT_EQ(module_->FFilterMode, kFilterLandmarks);
    // The only fix of kind -1.
    EXPECT_EQ(viewTimes(), (std::vector<std::string>{"2008/03/15 12:30:00"}));

    // True means the click changed the view, here back to the selected journey's three fixes.
    EXPECT_TRUE(module_->TreeView1Click());
    EXPECT_EQ(module_->FFilterMode, kFilterJourney);
    EXPECT_EQ(module_->CDSKestor.recordCount(), 3u);
}

TEST_F(DataModuleViewsTest, LandmarksOnALogWithoutAnyKeepTheRange) {
    writeFileBytes(dir_ / "plain.nav",
                   "2008/03/15 12:00:00,0,E,0,N,10,0,1,1,,,\r\n"
                   "2008/03/15 12:00:09,0,E,0,N,10,0,1,1,,,\r\n");
    module_->OpenLogFile("plain.nav");
    module_->ShowLandmarks();
    // No fix has kind -1, so the view is empty while the range keeps the first and last times of
    // the previous view.
    EXPECT_TRUE(module_->CDSKestor.empty());
    EXPECT_EQ(module_->FRangeStart, at("2008/03/15 12:00:00"));
    EXPECT_EQ(module_->FRangeEnd, at("2008/03/15 12:00:09"));
    // An empty view: the "Filtering" button does nothing.
    EXPECT_FALSE(
        module_->FilterByWindow(at("2008/03/15 12:00:00"), at("2008/03/15 12:00:09"), 0, 200));
    EXPECT_EQ(module_->FFilterMode, kFilterLandmarks);
}

TEST_F(DataModuleViewsTest, WindowFilterThenClickReturns) {
    module_->OpenLogFile("track.nav");
    // Speed is the seventh field. Between the two times, 13:00:00 at 50 exceeds the upper bound of
    // 30, while 12:00:01 and 12:00:02 at exactly 30 pass. So that bound and both time ends are
    // inclusive.
    ASSERT_TRUE(
        module_->FilterByWindow(at("2008/03/15 12:00:01"), at("2008/03/15 13:00:05"), 10, 30));
    EXPECT_TRUE(module_->FFilterButtonActive);
    EXPECT_EQ(module_->FFilterMode, kFilterWindow);
    // Landmarks and kind 0 inside the window count; the range is the view's.
    EXPECT_EQ(viewTimes(),
              (std::vector<std::string>{"2008/03/15 12:00:01", "2008/03/15 12:00:02",
                                        "2008/03/15 12:30:00", "2008/03/15 13:00:05"}));
    EXPECT_EQ(module_->FRangeEnd, at("2008/03/15 13:00:05"));

    EXPECT_TRUE(module_->TreeView1Click());
    // Returning to the node also clears the filter button's active state.
    EXPECT_FALSE(module_->FFilterButtonActive);
    EXPECT_EQ(module_->FFilterMode, kFilterJourney);

    // Lower above upper: an empty view, after which the button does nothing.
    ASSERT_TRUE(
        module_->FilterByWindow(at("2008/03/15 12:00:00"), at("2008/03/15 14:00:00"), 20, 10));
    // A lower bound above the upper one lets no fix through, yet the call still reports true.
    EXPECT_TRUE(module_->CDSKestor.empty());
    EXPECT_FALSE(
        module_->FilterByWindow(at("2008/03/15 12:00:00"), at("2008/03/15 14:00:00"), 0, 200));
}

TEST_F(DataModuleViewsTest, SingleTrackFixSelectsNothing) {
    writeFileBytes(dir_ / "one.nav", "2008/03/15 12:00:00,0,E,0,N,10,7,1,1,,,\r\n");
    EXPECT_FALSE(module_->OpenLogFile("one.nav"));
    // The tree is built, yet with a single track fix no journey is selected and the view shows the
    // whole track.
    EXPECT_EQ(module_->FTree.size(), 3u);
    EXPECT_EQ(module_->FFilterMode, kFilterAllTrack);
    EXPECT_EQ(module_->CDSKestor.recordCount(), 1u);
}

TEST_F(DataModuleViewsTest, FailedLoadKeepsTheOpenLogItsViewAndItsTree) {
    module_->OpenLogFile("track.nav");
    module_->CDSKestor.moveTo(1);
    const std::vector<std::string> before = viewTimes();
    const std::size_t nodes = module_->FTree.size();
    writeFileBytes(dir_ / "bad.nav", std::string(3000, 'x') + "\r\n");
    // The load throws, and each check below matches the state from before it.
    EXPECT_THROW(module_->OpenLogFile("bad.nav"), std::exception);
    EXPECT_TRUE(module_->CDSKestor.isOpen());
    EXPECT_EQ(viewTimes(), before);
    EXPECT_EQ(module_->CDSKestor.cursorRow(), 1u);
    EXPECT_EQ(module_->FTree.size(), nodes);
    EXPECT_EQ(module_->FFilterMode, kFilterJourney);
    // The kept view can still be filtered by window.
    EXPECT_TRUE(
        module_->FilterByWindow(at("2008/03/15 12:00:00"), at("2008/03/15 14:00:00"), 0, 200));
}

TEST_F(DataModuleViewsTest, MissingFileGivesAnEmptyOpenLog) {
    // A missing file is not an error here: the log opens empty, with no tree and no selection.
    EXPECT_FALSE(module_->OpenLogFile("absent.nav"));
    EXPECT_TRUE(module_->CDSKestor.isOpen());
    EXPECT_TRUE(module_->FTree.empty());
}

TEST_F(DataModuleViewsTest, KindNodesShowTheirPicture) {
    writeFileBytes(dir_ / "kinds.nav",
                   "2008/03/15 12:00:00,0,E,0,N,10,7,2,1,,,\r\n"
                   "2008/03/15 12:00:01,0,E,0,N,10,7,4,1,,,\r\n");
    module_->OpenLogFile("kinds.nav");
    // Kind 2 has a picture at index 2; kind 4, the All node and journey nodes have none.
    EXPECT_EQ(module_->TreeView1GetImageIndex(nodeWithText("2")), 2);
    EXPECT_EQ(module_->TreeView1GetImageIndex(nodeWithText("4")), std::nullopt);
    EXPECT_EQ(module_->TreeView1GetImageIndex(nodeWithText("All")), std::nullopt);
    EXPECT_EQ(module_->TreeView1GetImageIndex(nodeWithText("001.2008/03/15 12:00:00")),
              std::nullopt);
}

TEST_F(DataModuleViewsTest, StatisticsFollowTheUnitSetting) {
    writeFileBytes(dir_ / "degree.nav",
                   "2008/03/15 12:00:00,0,E,0,N,10,7,1,1,,,\r\n"
                   "2008/03/15 12:00:01,1,E,0,N,10,7,1,1,,,\r\n");
    module_->MesureUnit = 1;
    module_->OpenLogFile("degree.nav");
    // With MesureUnit 1, the one degree of longitude at the equator, about 111.3 km, shows as
    // 69.17 miles.
    EXPECT_EQ(module_->ShowParameters()[0].value, "69.17 Miles");
}

// Filtering without the statistics must leave the view, the cursor, the range and the filter a
// later load applies exactly as the full filtering does, and no figures of an earlier view.
TEST_F(DataModuleViewsTest, FilteringWithoutStatisticsShowsTheSameView) {
    struct Case {
        const char* name;
        FilterCriteria criteria;
    };
    const Case cases[] = {
        {"all track", {kFilterAllTrack}},
        {"landmarks", {kFilterLandmarks}},
        {"kind", {kFilterKind, 1}},
        {"journey", {kFilterJourney, 1, 2}},
        {"window",
         {kFilterWindow, 0, 0, at("2008/03/15 12:00:01"), at("2008/03/15 13:00:05"), 10, 30}},
        {"empty window",
         {kFilterWindow, 0, 0, at("2008/03/15 12:00:00"), at("2008/03/15 14:00:00"), 20, 10}},
    };
    // Copies every field of the criteria into the module state that the filtering reads.
    const auto applyCriteria = [this](const FilterCriteria& criteria) {
        module_->FFilterMode = criteria.mode;
        module_->FSelMode = criteria.selMode;
        module_->FSelJourney = criteria.selJourney;
        module_->FRangeStart = criteria.rangeStart;
        module_->FRangeEnd = criteria.rangeEnd;
        module_->FSpeedLower = criteria.speedLower;
        module_->FSpeedUpper = criteria.speedUpper;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module_->LoadNav("track.nav");
        applyCriteria(c.criteria);
        module_->LogFiltering();
        const std::vector<std::string> fullView = viewTimes();
        const std::size_t fullPosition = module_->CDSKestor.position();
        const std::pair fullRange{module_->FRangeStart, module_->FRangeEnd};

        module_->LoadNav("track.nav");
        applyCriteria(c.criteria);
        // Dropping the filter and moving to the last record leaves a view and cursor unlike what
        // filtering gives, so a match below comes from the filtering itself.
        module_->CDSKestor.filterOff();
        module_->CDSKestor.last();
        module_->LogFilteringWithoutStatistics();
        EXPECT_EQ(viewTimes(), fullView);
        EXPECT_EQ(module_->CDSKestor.position(), fullPosition);
        EXPECT_EQ((std::pair{module_->FRangeStart, module_->FRangeEnd}), fullRange);
        // Zero figures show the statistics were reset rather than left over from the view loaded
        // before.
        EXPECT_EQ(module_->FStatistics.maxAltitude, 0);
        EXPECT_EQ(module_->FStatistics.totalDistance, 0);
        EXPECT_EQ(module_->ShowParameters()[0].value, "0 KMs");

        module_->LoadNav("track.nav");
        // A fresh load applies the same filter again and gives the same view.
        EXPECT_EQ(viewTimes(), fullView);
    }
}

// What the window sees of the module: enough to tell whether anything changed.
struct ModuleState {
    std::vector<std::string> view;
    std::size_t cursor;
    std::size_t fixes;
    qint32 filterMode;
    qint32 selMode;
    qint32 selJourney;
    DateTime rangeStart;
    DateTime rangeEnd;
    bool filterButtonActive;
    std::optional<TdmKestor::NodeId> selectedNode;
    std::size_t treeNodes;
    std::vector<std::string> panel;
    // Defaulted, so two states are equal only when every field matches.
    bool operator==(const ModuleState&) const = default;
};

// Preparing a view or a log only reads: the module stays as it was until the result is shown,
// so the window may prepare on a worker while it goes on showing the module.
TEST_F(DataModuleViewsTest, PreparingChangesNothingUntilShown) {
    writeFileBytes(dir_ / "other.nav",
                   "2009/06/01 08:00:00,10,E,50,N,100,30,2,7,,,\r\n"
                   "2009/06/01 08:00:30,10.01,E,50,N,110,35,2,7,,,\r\n");
    module_->OpenLogFile("track.nav");
    const auto state = [this] {
        std::vector<std::string> panel;
        for (const PanelLine& line : module_->ShowParameters()) {
            panel.push_back(line.value);
        }
        return ModuleState{viewTimes(),
                           module_->CDSKestor.cursorRow(),
                           module_->CDSKestor.allFixes().size(),
                           module_->FFilterMode,
                           module_->FSelMode,
                           module_->FSelJourney,
                           module_->FRangeStart,
                           module_->FRangeEnd,
                           module_->FFilterButtonActive,
                           module_->FSelectedNode,
                           module_->FTree.size(),
                           panel};
    };
    // The cursor is moved off the first row so that any reset of it would show.
    module_->CDSKestor.moveTo(2);
    const ModuleState before = state();
    const TdmKestor::FilterState states[] = {
        module_->nodeState(nodeWithText("All")),
        module_->nodeState(nodeWithText("2")),
        module_->windowState(at("2008/03/15 12:00:01"), at("2008/03/15 13:00:05"), 10, 30),
        module_->landmarksState(),
    };
    std::vector<TdmKestor::PreparedView> views;
    for (const TdmKestor::FilterState& filter : states) {
        // value() throws if a preparation gives nothing, which fails the test.
        views.push_back(module_->prepareView(filter).value());
    }
    std::optional<TdmKestor::PreparedLog> log = module_->prepareLog("other.nav");
    ASSERT_TRUE(log);
    EXPECT_EQ(state(), before);

    // The kind 2 view; showing it applies its filter to the module.
    module_->showView(std::move(views[1]));
    EXPECT_EQ(viewTimes(), (std::vector<std::string>{"2008/03/15 14:00:00"}));
    EXPECT_EQ(module_->FFilterMode, kFilterKind);
    // showLog hands back the seven fixes of the log it replaced.
    const std::vector<TrackPoint> replaced = module_->showLog(std::move(*log));
    EXPECT_EQ(replaced.size(), 7u);
    // The new log's first journey is number 7, the journey field of both its fixes.
    EXPECT_EQ(selectedText(), "007.2009/06/01 08:00:00");
    EXPECT_EQ(viewTimes(),
              (std::vector<std::string>{"2009/06/01 08:00:00", "2009/06/01 08:00:30"}));
    EXPECT_EQ(module_->FRangeEnd, at("2009/06/01 08:00:30"));
    // The higher of the two fixes' altitudes, 100 and 110.
    EXPECT_EQ(module_->ShowParameters()[1].value, "110 Meters");
}

// Work told to stop gives nothing and leaves the module alone; a log's reading cannot be stopped
// halfway, the work stops before it.
TEST_F(DataModuleViewsTest, StoppedPreparationsGiveNothing) {
    module_->OpenLogFile("track.nav");
    const auto stop = [](std::size_t, std::size_t) { return false; };
    // The callback ignores both counts; returning false is the request to stop.
    EXPECT_FALSE(module_->prepareLog("track.nav", {}, stop));
    // A view is checked every 65,536 fixes: this one has more.
    module_->CDSKestor.assign(
        std::vector<TrackPoint>(70'000, parseLogLine("2008/03/15 12:00:00,0,E,0,N,10,0,1,1,,,")));
    // 70,000 identical fixes exceed 65,536, so at least one check reaches the callback before the
    // view is done.
    EXPECT_FALSE(module_->prepareView(module_->nodeState(nodeWithText("All")), stop));
    // The module keeps the journey filter that opening the log set.
    EXPECT_EQ(module_->FFilterMode, kFilterJourney);
}

TEST_F(DataModuleViewsTest, FilteringAClosedLogChangesNothing) {
    module_->OpenLogFile("track.nav");
    const JourneyStatistics before = module_->FStatistics;
    // A nonzero distance, so finding it unchanged below is a real check.
    ASSERT_GT(before.totalDistance, 0);
    const DateTime start = module_->FRangeStart;
    module_->CDSKestor.close();
    module_->FFilterMode = kFilterAllTrack;
    // On a closed log this filtering leaves the statistics and the range untouched.
    module_->LogFilteringWithoutStatistics();
    EXPECT_EQ(module_->FStatistics.totalDistance, before.totalDistance);
    EXPECT_EQ(module_->FRangeStart, start);
    EXPECT_TRUE(module_->CDSKestor.empty());
}

}  // namespace
}  // namespace corvane::app
