#pragma once

#include <QTreeWidgetItem>

#include "tdm_kestor.h"

namespace corvane::app {

// A node of the journey tree widget. Its picture is worked out whenever the tree paints it, from
// the selection and the view as the data module's rule says: a change of either then costs a
// repaint of what is on screen, not an update of every node of a tree of thousands.
class JourneyTreeItem : public QTreeWidgetItem {
public:
    // The side of the pictures, as the tree shows them.
    static constexpr int kPictureSide = 32;

    JourneyTreeItem(const TdmKestor& dataModule, JourneyTree::NodeId node);

    JourneyTree::NodeId node() const { return node_; }
    QVariant data(int column, int role) const override;

private:
    const TdmKestor& dm_;
    JourneyTree::NodeId node_;
};

}  // namespace corvane::app
