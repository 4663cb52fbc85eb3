#pragma once

#include <QTreeWidget>
#include <optional>

#include "org/PathTree.h"

namespace zelta::org {

// A tree view of one path-coded tree. Every item carries its row's ST_ID, class, path,
// parent path and level beside its text, with an icon by class; the windows work on these
// carried values. Shared by the organization, permission and staff windows and the
// classification trees.
class PathTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit PathTreeView(TreeKind kind, QWidget* parent = nullptr);

    TreeKind kind() const { return kind_; }

    // Replaces the content with `tree`, fully expanded, and selects the root.
    void showTree(const LoadedTree& tree);

    // The node an item carries (its children are not filled in).
    static TreeNode nodeOf(const QTreeWidgetItem* item);
    std::optional<TreeNode> currentNode() const;
    // The item of a node id; nullptr when not shown.
    QTreeWidgetItem* itemFor(qint64 id) const;

    // Appends `node` (and its children) under `parent` and returns its item.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const TreeNode& node);
    void setNodeText(QTreeWidgetItem* item, const QString& text);

private:
    TreeKind kind_;
};

}  // namespace zelta::org
