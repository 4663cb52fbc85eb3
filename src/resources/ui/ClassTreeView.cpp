/*
 * Shows one classification tree. When the tree is editable, it also builds a context menu whose
 * actions add, rename or delete classes through the org tree functions. After each change it
 * patches the shown items instead of reloading the tree. Each action works on the current node:
 * the pop-up first makes the clicked item current, and prepareMenu hides the entries that do not
 * apply to the root. Database calls run inside widgets::guarded, and a false result ends the
 * action without touching the tree.
 */
#include "resources/ui/ClassTreeView.h"

#include <QAction>
#include <QMenu>

#include "widgets/Guarded.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::resources {

ClassTreeView::ClassTreeView(db::Database& db, org::TreeKind kind, bool editable, QWidget* parent)
    : widgets::PathTreeView(kind, parent), db_(db) {
    // A read-only tree gets no menu: menu_ stays null and every entry in entries_ stays null.
    if (!editable) return;
    menu_ = new QMenu(this);
    const auto add = [this](MenuEntry e, const QString& text, bool separatorAfter) {
        entries_[e] = menu_->addAction(text);
        if (separatorAfter) menu_->addSeparator();
    };
    add(AddSibling, tr("添加同级分类"), false);
    add(AddChild, tr("添加下级分类"), true);
    add(DeleteClass, tr("删除当前分类"), false);
    add(RenameClass, tr("修改当前分类"), true);
    add(Refresh, tr("刷   新   分  类"), false);
    entries_[DeleteClass]->setShortcut(QKeySequence::Delete);
    entries_[RenameClass]->setShortcut(QKeySequence(Qt::Key_F2));
    entries_[Refresh]->setShortcut(QKeySequence(Qt::Key_F5));
    // Adding the actions to the widget with a widget shortcut context lets Delete, F2 and F5 work
    // while the tree has focus, even with the menu closed.
    for (QAction* a : entries_) {
        a->setShortcutContext(Qt::WidgetShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ClassTreeView::TreeContextMenu);
    // Each change of current item prepares the entries again, so they match the node the shortcuts
    // would act on.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) prepareMenu(nodeOf(item).idClass);
    });
    connect(entries_[AddSibling], &QAction::triggered, this,
            [this] { AddClassNode(org::Placing::Sibling); });
    connect(entries_[AddChild], &QAction::triggered, this,
            [this] { AddClassNode(org::Placing::Child); });
    connect(entries_[DeleteClass], &QAction::triggered, this, &ClassTreeView::DeleteClassNode);
    connect(entries_[RenameClass], &QAction::triggered, this, &ClassTreeView::RenameClassNode);
    connect(entries_[Refresh], &QAction::triggered, this, &ClassTreeView::loadTree);
}

void ClassTreeView::loadTree() {
    widgets::WaitCursor wait;
    // The WaitCursor lasts until this method returns, covering both the load and the display.
    widgets::guarded([&] { showTree(org::LoadTree(db_, kind())); });
}

std::optional<org::TreeNode> ClassTreeView::currentClass() const {
    auto node = currentNode();
    // Both an empty selection and the root give no class.
    if (!node || node->isRoot()) return std::nullopt;
    return node;
}

QString ClassTreeView::addCaption() const {
    switch (kind()) {
        case org::TreeKind::KpiClassA:
            return tr("添加分类A");
        case org::TreeKind::KpiClassB:
            return tr("添加分类B");
        default:
            return tr("添加分类");
    }
}

void ClassTreeView::prepareMenu(int idClass) {
    if (!menu_) return;
    // The root may only gain children and be refreshed, so the sibling, delete and rename entries
    // are hidden for it.
    const bool isClass = idClass != org::RootNode;
    entries_[AddSibling]->setVisible(isClass);
    entries_[AddChild]->setVisible(true);
    entries_[DeleteClass]->setVisible(isClass);
    entries_[RenameClass]->setVisible(isClass);
    entries_[Refresh]->setVisible(true);
}

void ClassTreeView::TreeContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    // This slot is connected only for editable trees, so menu_ is set whenever it runs.
    if (!item) return;  // outside every node: no menu
    setCurrentItem(item);
    prepareMenu(nodeOf(item).idClass);
    menu_->popup(viewport()->mapToGlobal(pos));
}

void ClassTreeView::AddClassNode(org::Placing placing) {
    const auto node = currentNode();
    // The root has no siblings, so adding one there does nothing; a child may be added under any
    // node.
    if (!node || (placing == org::Placing::Sibling && node->isRoot())) return;
    const QString name = widgets::InputText(addCaption(), tr("分类名称："), QString());
    // An empty name, as from a cancelled box, stops before any database call.
    if (name.isEmpty()) return;
    org::TreeOutcome out;
    if (!widgets::guarded([&] { out = org::AddTreeNode(db_, kind(), *node, placing, name); }))
        return;
    if (out.node) {
        QTreeWidgetItem* at = currentItem();
        // The new item goes under the current item's parent for a sibling, or under the current
        // item for a child, and is then selected.
        QTreeWidgetItem* parent = placing == org::Placing::Sibling ? at->parent() : at;
        QTreeWidgetItem* added = addNode(parent, *out.node);
        parent->setExpanded(true);
        setCurrentItem(added);
    }
    // The notice is shown whether or not a node was added.
    widgets::showNotice(out.notice, out.message);
}

void ClassTreeView::RenameClassNode() {
    const auto node = currentNode();
    if (!node) return;
    if (node->isRoot()) {
        widgets::ShowWarning(tr("该节点不能在此编辑！"));
        return;
    }
    // The box starts with the current name filled in.
    const QString name = widgets::InputText(tr("修改分类名称"), tr("新分类名称："), node->text);
    if (name.isEmpty()) return;
    org::TreeOutcome out;
    if (!widgets::guarded([&] { out = org::RenameTreeNode(db_, kind(), *node, name); })) return;
    if (out.changed && out.node) setNodeText(currentItem(), out.node->text);
    widgets::showNotice(out.notice, out.message);
}

void ClassTreeView::DeleteClassNode() {
    const auto node = currentNode();
    if (!node) return;
    const QString question = org::deleteQuestion(kind(), *node);
    // An empty question means no confirmation is needed, and the delete goes straight on.
    if (!question.isEmpty() && !widgets::AskConfirm(question)) return;
    org::TreeOutcome out;
    if (!widgets::guarded([&] { out = org::DeleteTreeNode(db_, kind(), *node); })) return;
    // The item is removed only when the delete reported a change.
    if (out.changed) removeNode(currentItem());
    widgets::showNotice(out.notice, out.message);
}

}  // namespace zelta::resources
