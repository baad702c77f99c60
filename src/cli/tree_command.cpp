/*
 * Prints the journey tree that a load builds. runTree opens the log through OpenLogFile, which
 * also returns the selected node, and reports what the import skipped. It then walks each root
 * depth-first with printNode.
 */
#include <ostream>

#include "cli_command.h"
#include "log_file_option.h"
#include "tdm_kestor.h"

namespace corvane::cli {

namespace {

void printNode(const JourneyTree& tree, JourneyTree::NodeId node,
               std::optional<JourneyTree::NodeId> selected, int level, std::ostream& out) {
    // Level 2 indents four blanks. An empty selection equals no node, so without one no "*"
    // appears.
    out << std::string(static_cast<std::size_t>(level) * 2, ' ') << (selected == node ? "*" : "")
        << tree.node(node).text << '\n';
    // Children are printed after their parent, one level deeper.
    for (const JourneyTree::NodeId child : tree.node(node).children) {
        printNode(tree, child, selected, level + 1, out);
    }
}

// Prints the journey tree of FILE as a load builds it, two blanks of indent per level, with "*"
// before the node the load selects.
int runTree(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    const TrackFormatChoice format = takeFormatOption(args);
    if (args.size() != 1) {
        throw UsageError("tree takes one file");
    }
    app::TdmKestor::Environment environment;
    environment.workingDirectory = std::filesystem::current_path();
    app::TdmKestor module(environment);
    // OpenLogFile is used rather than loadLogFile because the selected node it returns is needed,
    // so reportSkipped is called separately. No filter applies here.
    const std::optional<JourneyTree::NodeId> selected =
        module.OpenLogFile(QString::fromStdString(args[0]), format);
    reportSkipped(module, args[0]);
    for (const JourneyTree::NodeId root : module.FTree.roots()) {
        printNode(module.FTree, root, selected, 0, out);
    }
    return 0;
}

const CommandRegistration registration(
    {"tree", "tree FILE [--format FORMAT]", runTree,
     std::string("Prints the journey tree a load of FILE builds, two blanks of indent per level, "
                 "with \"*\"\n"
                 "before the node the load selects.\n\n"
                 "options:\n"
                 "  --format FORMAT how FILE is read (default auto)\n") +
         std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
