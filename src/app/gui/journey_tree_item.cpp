#include "journey_tree_item.h"

#include <QIcon>
#include <QTreeWidget>

namespace corvane::app {

namespace {

// Drawn once at the tree's picture size: the tree asks for a picture's size whenever it measures
// a node, which a drawing would answer by reading its file again.
QIcon picture(const char* name) {
    const QIcon drawing(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
    return QIcon(drawing.pixmap(JourneyTreeItem::kPictureSide, JourneyTreeItem::kPictureSide));
}

}  // namespace

JourneyTreeItem::JourneyTreeItem(const TdmKestor& dataModule, JourneyTree::NodeId node)
    : dm_(dataModule), node_(node) {
    setText(0, QString::fromStdString(dm_.FTree.node(node).text));
}

QVariant JourneyTreeItem::data(int column, int role) const {
    if (column != 0 || role != Qt::DecorationRole) {
        return QTreeWidgetItem::data(column, role);
    }
    static const QIcon kPictures[] = {picture("tree_red_folder"), picture("tree_blue_folder"),
                                      picture("tree_globe"), picture("tree_blue_folder_arrow")};
    // A node of a tree being replaced may be asked once more; it shows the default picture.
    const bool current = treeWidget() != nullptr && treeWidget()->currentItem() == this;
    if (current || node_ >= dm_.FTree.size()) {
        return kPictures[0];
    }
    return kPictures[dm_.TreeView1GetImageIndex(node_).value_or(0)];
}

}  // namespace corvane::app
