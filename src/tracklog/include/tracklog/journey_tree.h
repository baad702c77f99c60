#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracklog/log_store.h"
#include "tracklog/track_point.h"

namespace corvane {

// A tree of node texts: the journey tree without any widget. Nodes are numbered in the order
// they were created; the roots and every node's children keep their sibling order.
class JourneyTree {
public:
    using NodeId = std::size_t;

    struct Node {
        std::string text;
        std::optional<NodeId> parent;
        std::vector<NodeId> children;
    };

    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    const Node& node(NodeId id) const { return nodes_.at(id); }
    const std::vector<NodeId>& roots() const { return roots_; }
    // The children of parent, or the roots when parent is none.
    const std::vector<NodeId>& children(std::optional<NodeId> parent) const;
    // 0 for a root, 1 for its children...
    int level(NodeId id) const;

    // Appends a node as the last child of parent (the last root when parent is none).
    NodeId addNode(std::optional<NodeId> parent, std::string text);
    void clear();

    // Orders the siblings of every level by their texts with the comparison given ("less").
    void sortChildren(const std::function<bool(std::string_view, std::string_view)>& less);

    // The nodes in depth-first order (a node, then its children's subtrees).
    std::vector<NodeId> depthFirst() const;

private:
    std::vector<Node> nodes_;
    std::vector<NodeId> roots_;
};

// The first child of parent (the first root when parent is none) whose text equals text exactly.
std::optional<JourneyTree::NodeId> FindChildNode(const JourneyTree& tree,
                                                 std::optional<JourneyTree::NodeId> parent,
                                                 std::string_view text);

// Adds the path from the roots down, reusing nodes that carry the text at that place. Returns the
// node of the last text; an empty path changes nothing and returns none.
std::optional<JourneyTree::NodeId> AddTreePath(JourneyTree& tree,
                                               std::span<const std::string> path);

// The journey number as the tree shows it: "00" in front below 10 (negative numbers too), "0" in
// front from 10 to 99, unchanged from 100.
std::string paddedJourneyNumber(std::int32_t journey);

// The journey label cache of a tree build: a run of consecutive fixes with the same journey number
// shares one label, made from the run's first fix.
struct JourneyLabelCache {
    std::optional<std::int32_t> journey;
    std::string label;
};

// The node path of one fix: "All", its MODE, its run's journey label ("007.2008/03/15 12:00:00").
std::array<std::string, 3> GetFieldList(JourneyLabelCache& cache, const TrackPoint& fix);

// The locale-aware text order of the tree: the collation of the global C++ locale.
bool localeAwareLess(std::string_view a, std::string_view b);

// The tree of the store's view and the node a build selects: the third node in depth-first order
// when the view holds two or more fixes (the root when there is no third), none otherwise.
struct BuiltJourneyTree {
    JourneyTree tree;
    std::optional<JourneyTree::NodeId> selected;
};

// Builds the tree from every fix of the view in order, then sorts every level with less.
BuiltJourneyTree CreateDBTree(
    const LogStore& store,
    const std::function<bool(std::string_view, std::string_view)>& less = localeAwareLess);
// The same from the fixes at rows (ascending indices into fixes), a view not yet in a store.
BuiltJourneyTree CreateDBTree(
    std::span<const TrackPoint> fixes, std::span<const std::uint32_t> rows,
    const std::function<bool(std::string_view, std::string_view)>& less = localeAwareLess);

// What selecting a node means for the filter: mode 0 for the root, 1 with the node's kind for a
// level-1 node, 2 with the parent's kind and the label's journey number for a level-2 node.
struct TreeSelection {
    std::int32_t filterMode = 0;
    std::optional<std::int32_t> selMode;
    std::optional<std::int32_t> selJourney;
};

// Throws std::invalid_argument when a node's text is not the number its level needs.
TreeSelection treeSelection(const JourneyTree& tree, JourneyTree::NodeId node);

}  // namespace corvane
