#include "widgets/PathTreeView.h"

#include <QHeaderView>

#include "widgets/Icons.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

namespace {

enum Role {
    IdRole = Qt::UserRole,
    ClassRole,
    PathRole,
    ParentPathRole,
    LevelRole,
};

}  // namespace

PathTreeView::PathTreeView(org::TreeKind kind, QWidget* parent) : QTreeWidget(parent), kind_(kind) {
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(true);
}

void PathTreeView::showTree(const org::LoadedTree& tree) {
    setUpdatesEnabled(false);
    clear();
    if (tree.root) {
        QTreeWidgetItem* root = addNode(nullptr, *tree.root);
        expandAll();
        setCurrentItem(root);
    }
    setUpdatesEnabled(true);
    // A branch left out of a loaded tree (a damaged table) is said, not silently dropped.
    if (tree.root && !tree.message.isEmpty()) ShowWarning(tree.message);
}

org::TreeNode PathTreeView::nodeOf(const QTreeWidgetItem* item) {
    org::TreeNode n;
    if (!item) return n;
    n.id = item->data(0, IdRole).toLongLong();
    n.idClass = item->data(0, ClassRole).toInt();
    n.path = item->data(0, PathRole).toString();
    n.parentPath = item->data(0, ParentPathRole).toString();
    n.level = item->data(0, LevelRole).toInt();
    n.text = item->text(0);
    return n;
}

std::optional<org::TreeNode> PathTreeView::currentNode() const {
    const QTreeWidgetItem* item = currentItem();
    if (!item) return std::nullopt;
    return nodeOf(item);
}

QTreeWidgetItem* PathTreeView::itemFor(qint64 id) const {
    for (QTreeWidgetItemIterator it(const_cast<PathTreeView*>(this)); *it; ++it)
        if ((*it)->data(0, IdRole).toLongLong() == id) return *it;
    return nullptr;
}

QTreeWidgetItem* PathTreeView::addNode(QTreeWidgetItem* parent, const org::TreeNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, node.text);
    item->setIcon(0, treeNodeIcon(kind_, node.idClass));
    item->setData(0, IdRole, node.id);
    item->setData(0, ClassRole, node.idClass);
    item->setData(0, PathRole, node.path);
    item->setData(0, ParentPathRole, node.parentPath);
    item->setData(0, LevelRole, node.level);
    for (const org::TreeNode& child : node.children) addNode(item, child);
    return item;
}

void PathTreeView::setNodeText(QTreeWidgetItem* item, const QString& text) {
    if (item) item->setText(0, text);
}

}  // namespace zelta::widgets
