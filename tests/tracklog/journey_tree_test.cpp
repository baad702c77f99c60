/*
 * Checks the journey tree built after a load: the log is parsed into a LogStore, filtered to all
 * track fixes, and CreateDBTree makes a three-level tree. Under the "All" root sit kind nodes (the
 * mode column), and under each kind sit run labels made of the padded journey number, a dot and
 * the run's first timestamp. outline flattens the tree depth-first, indenting two spaces per level
 * and marking the selected node with "*". The other tests cover label caching in GetFieldList,
 * path insertion and child lookup, and treeSelection, which maps a node back to filter settings.
 */
#include "tracklog/journey_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracklog/log_file_reader.h"
#include "tracklog/log_filter.h"

namespace corvane {
namespace {

// The tree as indented lines, "*" before the selected node.
std::vector<std::string> outline(const BuiltJourneyTree& built) {
    std::vector<std::string> lines;
    // The selected node is compared by id, so at most one line carries the "*".
    for (const JourneyTree::NodeId id : built.tree.depthFirst()) {
        lines.push_back(std::string(static_cast<std::size_t>(built.tree.level(id)) * 2, ' ') +
                        (built.selected == id ? "*" : "") + built.tree.node(id).text);
    }
    return lines;
}

// The tree a load builds: the view filtered to all track fixes.
BuiltJourneyTree treeOf(const std::string& log) {
    // The statistics and range are outputs of LogFiltering and are not checked here; the tree is
    // built from the store after filtering.
    LogStore store;
    store.assign(parseLogText(log));
    JourneyStatistics statistics;
    FilterRange range;
    LogFiltering(store, {kFilterAllTrack}, 0, statistics, range);
    return CreateDBTree(store);
}

// Builds a CRLF-ended line at a fixed position with zero altitude and speed; the mode goes in the
// eighth column and the journey in the ninth.
std::string fix(const char* time, int mode, int journey) {
    return std::string(time) + ",113,E,22,N,0,0," + std::to_string(mode) + "," +
           std::to_string(journey) + ",,,\r\n";
}

TEST(JourneyTreeTest, KindsWithTheirJourneys) {
    const std::string log = fix("2008/03/15 10:00:00", 1, 1) + fix("2008/03/15 10:00:01", 2, 1) +
                            fix("2008/03/15 11:00:00", 2, 2) + fix("2008/03/15 12:00:00", 1, 3) +
                            fix("2008/03/15 12:00:01", 1, 3) +
                            fix("2008/03/15 12:30:00", -1, 3);  // a landmark: not in the tree
    // Mode -1 stays out of the tree. Journey 1 appears under both kinds with its run start, and
    // the first leaf is the one selected.
    EXPECT_EQ(outline(treeOf(log)), (std::vector<std::string>{
                                        "All",
                                        "  1",
                                        "    *001.2008/03/15 10:00:00",
                                        "    003.2008/03/15 12:00:00",
                                        "  2",
                                        "    001.2008/03/15 10:00:00",
                                        "    002.2008/03/15 11:00:00",
                                    }));
}

// Journey 12 is split by journey 13, so it gets two runs, each labelled with its own start. Leaves
// sort by text, putting 012 before 013.
TEST(JourneyTreeTest, InterruptedJourneyGetsOneNodePerRun) {
    const std::string log = fix("2008/03/15 10:00:00", 1, 12) + fix("2008/03/15 10:00:01", 1, 12) +
                            fix("2008/03/15 10:30:00", 1, 13) + fix("2008/03/15 11:00:00", 1, 12);
    EXPECT_EQ(outline(treeOf(log)), (std::vector<std::string>{
                                        "All",
                                        "  1",
                                        "    *012.2008/03/15 10:00:00",
                                        "    012.2008/03/15 11:00:00",
                                        "    013.2008/03/15 10:30:00",
                                    }));
}

// A run that changes kind keeps its label: the start of the run, not of the kind.
TEST(JourneyTreeTest, RunSpanningKindsSharesItsLabel) {
    // A change of kind within a journey does not start a new run, so both kind nodes show the
    // run's first timestamp.
    const std::string log = fix("2008/03/15 10:00:00", 1, 4) + fix("2008/03/15 10:00:05", 2, 4) +
                            fix("2008/03/15 10:00:09", 1, 4);
    EXPECT_EQ(outline(treeOf(log)), (std::vector<std::string>{
                                        "All",
                                        "  1",
                                        "    *004.2008/03/15 10:00:00",
                                        "  2",
                                        "    004.2008/03/15 10:00:00",
                                    }));
}

// Leaves sort as text, so "1000" comes before "999"; journey 0 pads to "000".
TEST(JourneyTreeTest, JourneyZeroAndTextOrderOfNumbers) {
    const std::string log = fix("2008/03/15 09:00:00", 1, 0) + fix("2008/03/15 10:00:00", 1, 999) +
                            fix("2008/03/15 11:00:00", 1, 1000);
    EXPECT_EQ(outline(treeOf(log)), (std::vector<std::string>{
                                        "All",
                                        "  1",
                                        "    *000.2008/03/15 09:00:00",
                                        "    1000.2008/03/15 11:00:00",
                                        "    999.2008/03/15 10:00:00",
                                    }));
}

TEST(JourneyTreeTest, SingleTrackFixSelectsNothing) {
    // A single track fix still builds the root, kind and run nodes, yet leaves the selection
    // empty.
    const BuiltJourneyTree built = treeOf(fix("2008/03/15 10:00:00", 3, 5));
    EXPECT_EQ(built.tree.size(), 3u);
    EXPECT_FALSE(built.selected);
}

TEST(JourneyTreeTest, LandmarksOrKindZeroOnlyGiveAnEmptyTree) {
    // Modes -1 and 0 never enter the tree, so such a log builds no nodes at all.
    for (const int mode : {-1, 0}) {
        const BuiltJourneyTree built =
            treeOf(fix("2008/03/15 10:00:00", mode, 1) + fix("2008/03/15 10:00:01", mode, 1));
        EXPECT_TRUE(built.tree.empty()) << mode;
        EXPECT_FALSE(built.selected) << mode;
    }
}

TEST(JourneyTreeTest, PaddedJourneyNumbers) {
    // Non-negative numbers pad to three digits. The two negative cases both get "00" before the
    // minus sign, so their widths differ from the positive ones.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {7, "007"},  {0, "000"},   {9, "009"},   {10, "010"},  {42, "042"},
        {99, "099"}, {100, "100"}, {123, "123"}, {-5, "00-5"}, {-42, "00-42"}};
    for (const auto& [journey, text] : cases) {
        EXPECT_EQ(paddedJourneyNumber(journey), text) << journey;
    }
}

TEST(JourneyTreeTest, FieldListCachesTheRunLabel) {
    // The cache keys the label by journey. The later fix of journey 7 reuses the first fix's
    // timestamp although its mode differs, and a blank journey reads as 0 and takes its own
    // timestamp.
    JourneyLabelCache cache;
    const TrackPoint first = parseLogLine("2008/03/15 10:00:00,1,E,1,N,0,0,2,7,,,");
    const TrackPoint later = parseLogLine("2008/03/15 10:05:00,1,E,1,N,0,0,1,7,,,");
    const TrackPoint other = parseLogLine("2008/03/15 10:09:00,1,E,1,N,0,0,1,,,,");
    EXPECT_EQ(GetFieldList(cache, first),
              (std::array<std::string, 3>{"All", "2", "007.2008/03/15 10:00:00"}));
    EXPECT_EQ(GetFieldList(cache, later),
              (std::array<std::string, 3>{"All", "1", "007.2008/03/15 10:00:00"}));
    EXPECT_EQ(GetFieldList(cache, other),
              (std::array<std::string, 3>{"All", "1", "000.2008/03/15 10:09:00"}));
}

TEST(TreeRoutinesTest, AddTreePathReusesExactTextsOnly) {
    JourneyTree tree;
    const std::vector<std::string> path = {"All", "1", "a"};
    // AddTreePath returns the leaf id and reuses existing nodes whose text matches exactly, so
    // repeating the path adds nothing.
    const auto leaf = AddTreePath(tree, path);
    EXPECT_EQ(AddTreePath(tree, path), leaf);
    EXPECT_EQ(tree.size(), 3u);
    // Case matters, and a text is found only among the parent's own children.
    AddTreePath(tree, std::vector<std::string>{"All", "1", "A"});
    AddTreePath(tree, std::vector<std::string>{"All", "2", "a"});
    EXPECT_EQ(tree.size(), 6u);
    EXPECT_EQ(tree.roots().size(), 1u);
    EXPECT_FALSE(AddTreePath(tree, std::vector<std::string>{}));
}

TEST(TreeRoutinesTest, FindChildNodeFindsTheFirstExactMatch) {
    JourneyTree tree;
    const auto root = tree.addNode(std::nullopt, "All");
    const auto first = tree.addNode(root, "x");
    tree.addNode(root, "x");
    tree.addNode(root, "X");
    // Among duplicate texts the first child added wins. A nullopt parent searches the roots, and
    // there is no trimming or case folding.
    EXPECT_EQ(FindChildNode(tree, root, "x"), first);
    EXPECT_EQ(FindChildNode(tree, std::nullopt, "All"), root);
    EXPECT_FALSE(FindChildNode(tree, std::nullopt, "x"));
    EXPECT_FALSE(FindChildNode(tree, root, "x "));
}

TEST(TreeRoutinesTest, SelectionByLevel) {
    JourneyTree tree;
    const auto root = tree.addNode(std::nullopt, "All");
    const auto kind = tree.addNode(root, "2");
    const auto journey = tree.addNode(kind, "012.2008/03/15 10:00:00");
    const auto negative = tree.addNode(kind, "00-5.2008/03/15 10:00:00");
    const auto zero = tree.addNode(kind, "000.2008/03/15 10:00:00");

    // Level 0 selects all track, level 1 selects a kind from its text, and level 2 selects a
    // journey. The journey number is the text before the dot, so "00-5" gives -5 and "000" gives
    // 0.
    EXPECT_EQ(treeSelection(tree, root).filterMode, kFilterAllTrack);
    const TreeSelection byKind = treeSelection(tree, kind);
    EXPECT_EQ(byKind.filterMode, kFilterKind);
    EXPECT_EQ(byKind.selMode, 2);
    const TreeSelection byJourney = treeSelection(tree, journey);
    EXPECT_EQ(byJourney.filterMode, kFilterJourney);
    EXPECT_EQ(byJourney.selMode, 2);
    EXPECT_EQ(byJourney.selJourney, 12);
    EXPECT_EQ(treeSelection(tree, negative).selJourney, -5);
    EXPECT_EQ(treeSelection(tree, zero).selJourney, 0);

    const auto bad = tree.addNode(kind, "x.2008");
    // A leaf whose text before the dot is not a number throws std::invalid_argument.
    EXPECT_THROW(treeSelection(tree, bad), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
