#pragma once

#include <QTreeWidget>
#include <optional>

#include "org/PathTree.h"

namespace zelta::widgets {

// A tree view of one path-coded tree. Every item carries its row's ST_ID, class, path,
// parent path and level beside its text, with an icon by class; the windows work on these
// carried values. Shared by the organization, permission and staff windows and the
// classification trees.
class PathTreeView : public QTreeWidget {
    Q_OBJECT

  public:
    explicit PathTreeView(org::TreeKind kind, QWidget* parent = nullptr);

    org::TreeKind kind() const { return kind_; }

    // Replaces the content with `tree`, fully expanded, and selects the root.
    void showTree(const org::LoadedTree& tree);

    // The node an item carries (its children are not filled in).
    static org::TreeNode nodeOf(const QTreeWidgetItem* item);
    std::optional<org::TreeNode> currentNode() const;
    // The item of a node id; nullptr when not shown.
    QTreeWidgetItem* itemFor(qint64 id) const;

    // Appends `node` (and its children) under `parent` and returns its item.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const org::TreeNode& node);
    void setNodeText(QTreeWidgetItem* item, const QString& text);

  private:
    org::TreeKind kind_;
};

}  // namespace zelta::widgets
