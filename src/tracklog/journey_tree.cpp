/*
 * Builds and queries a tree of journeys with three levels: the root "All", one node per fix mode,
 * and under each mode one node per journey, labelled with its padded number and a fix time. Nodes
 * live in one vector indexed by NodeId, and each node holds its parent and an ordered child list;
 * roots_ holds the top level. CreateDBTree adds a path whenever the kind or the journey changes
 * among the given rows, sorts every child list and preselects a node. treeSelection maps a chosen
 * node back to a filter and its numbers.
 */
#include "tracklog/journey_tree.h"

#include <algorithm>
#include <locale>
#include <stdexcept>

#include "tracklog/log_filter.h"
#include "tracklog/value_text.h"

namespace corvane {

namespace {

constexpr std::string_view kRootText = "All";

// Throws invalid_argument, naming the text and what it should have named, when the text does not
// parse as an integer.
std::int32_t nodeNumber(std::string_view text, std::string_view what) {
    const std::optional<std::int32_t> number = parseLogInteger(text);
    if (!number) {
        throw std::invalid_argument("the tree node \"" + std::string(text) + "\" names no " +
                                    std::string(what));
    }
    return *number;
}

// The journey number at the front of a label, before its "." or blank. Padding zeros go first so
// that a padded negative number ("00-5") reads back as -5.
std::int32_t labelJourneyNumber(std::string_view label) {
    // Takes the part before the first dot or blank: "007.x" gives "7", "000" keeps a single "0",
    // and "00-5" gives "-5". When nothing comes before the dot, the whole label is parsed.
    std::string_view number = label.substr(0, label.find_first_of(". "));
    while (number.size() > 1 && number.front() == '0') {
        number.remove_prefix(1);
    }
    return nodeNumber(number.empty() ? label : number, "journey");
}

}  // namespace

const std::vector<JourneyTree::NodeId>& JourneyTree::children(std::optional<NodeId> parent) const {
    return parent ? nodes_.at(*parent).children : roots_;
}

int JourneyTree::level(NodeId id) const {
    int depth = 0;
    // Counts the parent hops up to a top-level node: 0 for the root, 1 for a kind, 2 for a
    // journey. at() throws for an unknown id.
    for (std::optional<NodeId> up = nodes_.at(id).parent; up; up = nodes_[*up].parent) {
        ++depth;
    }
    return depth;
}

JourneyTree::NodeId JourneyTree::addNode(std::optional<NodeId> parent, std::string text) {
    // Ids are vector indices, and nodes go only all at once through clear, so every id below the
    // size stays valid. A new node joins the end of its parent's child list.
    if (parent && *parent >= nodes_.size()) {
        throw std::out_of_range("no tree node " + std::to_string(*parent));
    }
    const NodeId id = nodes_.size();
    nodes_.push_back(Node{std::move(text), parent, {}});
    (parent ? nodes_[*parent].children : roots_).push_back(id);
    return id;
}

void JourneyTree::clear() {
    nodes_.clear();
    roots_.clear();
}

void JourneyTree::sortChildren(
    const std::function<bool(std::string_view, std::string_view)>& less) {
    // Stable sorts keep nodes with equal texts in their insertion order.
    const auto byText = [this, &less](NodeId a, NodeId b) {
        return less(nodes_[a].text, nodes_[b].text);
    };
    std::stable_sort(roots_.begin(), roots_.end(), byText);
    for (Node& node : nodes_) {
        std::stable_sort(node.children.begin(), node.children.end(), byText);
    }
}

std::vector<JourneyTree::NodeId> JourneyTree::depthFirst() const {
    std::vector<NodeId> order;
    order.reserve(nodes_.size());
    // Uses an explicit stack with the children pushed in reverse, so the first child is popped
    // first. The result is a preorder: each parent comes before its children, and siblings follow
    // list order.
    std::vector<NodeId> pending(roots_.rbegin(), roots_.rend());
    while (!pending.empty()) {
        const NodeId id = pending.back();
        pending.pop_back();
        order.push_back(id);
        const auto& children = nodes_[id].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return order;
}

std::optional<JourneyTree::NodeId> FindChildNode(const JourneyTree& tree,
                                                 std::optional<JourneyTree::NodeId> parent,
                                                 std::string_view text) {
    for (const JourneyTree::NodeId child : tree.children(parent)) {
        if (tree.node(child).text == text) {
            return child;
        }
    }
    return std::nullopt;
}

std::optional<JourneyTree::NodeId> AddTreePath(JourneyTree& tree,
                                               std::span<const std::string> path) {
    std::optional<JourneyTree::NodeId> parent;
    for (const std::string& text : path) {
        std::optional<JourneyTree::NodeId> found = FindChildNode(tree, parent, text);
        // Reuses the existing node at each level and creates only what is missing. An empty path
        // yields no node.
        parent = found ? *found : tree.addNode(parent, text);
    }
    return parent;
}

std::string paddedJourneyNumber(std::int32_t journey) {
    const std::string digits = formatInteger(journey);
    // Pads numbers below 100 to three characters: 7 gives "007", 42 gives "042" and 123 stays
    // "123". A negative number also gets two zeros ("00-5"), which labelJourneyNumber strips
    // again.
    if (journey < 10) {
        return "00" + digits;
    }
    if (journey < 100) {
        return "0" + digits;
    }
    return digits;
}

std::array<std::string, 3> GetFieldList(JourneyLabelCache& cache, const TrackPoint& fix) {
    // The label is rebuilt only when the journey index differs from the last call's. Consecutive
    // fixes of one journey therefore share the time of the first of them, even when their kind
    // changes.
    if (cache.journey != fix.journeyIndex) {
        cache.journey = fix.journeyIndex;
        cache.label =
            paddedJourneyNumber(fix.journeyIndex) + "." + fieldText(fix, Field::GpsDateTime);
    }
    return {std::string(kRootText), formatInteger(fix.mode), cache.label};
}

bool localeAwareLess(std::string_view a, std::string_view b) {
    const auto& collate = std::use_facet<std::collate<char>>(std::locale());
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
}

BuiltJourneyTree CreateDBTree(const LogStore& store,
                              const std::function<bool(std::string_view, std::string_view)>& less) {
    return CreateDBTree(store.allFixes(), store.view(), less);
}

BuiltJourneyTree CreateDBTree(std::span<const TrackPoint> fixes,
                              std::span<const std::uint32_t> rows,
                              const std::function<bool(std::string_view, std::string_view)>& less) {
    BuiltJourneyTree built;
    JourneyLabelCache cache;
    // Consecutive fixes of one kind and journey give the same path, hence the same node: only a
    // change of either needs the path built and looked up.
    const TrackPoint* previous = nullptr;
    for (const std::uint32_t row : rows) {
        const TrackPoint& fix = fixes[row];
        if (previous != nullptr && previous->mode == fix.mode &&
            previous->journeyIndex == fix.journeyIndex) {
            continue;
        }
        const std::array<std::string, 3> path = GetFieldList(cache, fix);
        AddTreePath(built.tree, path);
        previous = &fix;
    }
    built.tree.sortChildren(less);
    // With fewer than two rows nothing is preselected. Otherwise the third node in preorder is
    // chosen: the root "All", then its first kind, then that kind's first journey after sorting.
    if (rows.size() >= 2 && !built.tree.empty()) {
        const std::vector<JourneyTree::NodeId> order = built.tree.depthFirst();
        built.selected = order.size() >= 3 ? order[2] : order.front();
    }
    return built;
}

TreeSelection treeSelection(const JourneyTree& tree, JourneyTree::NodeId node) {
    const JourneyTree::Node& selected = tree.node(node);
    // Level 0 selects the whole track. Level 1 selects a kind read from the node text. Deeper
    // levels select a journey, with its kind read from the parent's text. A text that is not an
    // integer throws.
    switch (tree.level(node)) {
        case 0:
            return {kFilterAllTrack, std::nullopt, std::nullopt};
        case 1:
            return {kFilterKind, nodeNumber(selected.text, "kind"), std::nullopt};
        default:
            return {kFilterJourney, nodeNumber(tree.node(*selected.parent).text, "kind"),
                    labelJourneyNumber(selected.text)};
    }
}

}  // namespace corvane
