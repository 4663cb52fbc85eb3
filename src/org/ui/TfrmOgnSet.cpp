/*
 * Edits the organization tree of units and posts through a PathTreeView and its pop-up menu. Each
 * menu entry is a QAction stored in entries_ by its MenuEntry index. prepareMenu shows only the
 * entries that entryApplies allows for the current node, and every handler checks nodeFor again
 * before acting. Handlers prompt for a name or a confirmation, then call the PathTree database
 * functions inside widgets::guarded. They patch the visible tree in place from the returned
 * TreeOutcome and show its notice. FormCreate reloads the whole tree and also serves Refresh and
 * the ShowPosts toggle.
 */
#include "org/ui/TfrmOgnSet.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/Icons.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::org {

TfrmOgnSet::TfrmOgnSet(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmOgnSet"));
    setWindowTitle(tr("组织机构设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(460, 600);

    tree_ = new widgets::PathTreeView(TreeKind::Org, this);
    tree_->setObjectName(QStringLiteral("EmpTree"));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setObjectName(QStringLiteral("OutCmd"));
    exit_->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addLayout(bottom);

    menu_ = new QMenu(this);
    // Each call records its action in entries_, and every MenuEntry value below EntryCount is
    // added here, so prepareMenu's loop never meets an empty slot.
    const auto add = [this](MenuEntry e, const QString& text, const QKeySequence& key = {}) {
        QAction* a = menu_->addAction(text);
        if (!key.isEmpty()) {
            // The same entries work from the keyboard while the tree has the focus.
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            tree_->addAction(a);
        }
        entries_[e] = a;
    };
    add(AddSiblingUnit, tr("添加同级机构"));
    add(AddChildUnit, tr("添加下级机构"), QKeySequence(Qt::Key_Insert));
    add(RenameUnit, tr("修改机构名称"));
    add(DeleteUnit, tr("删除当前机构"));
    menu_->addSeparator();
    add(AddPost, tr("添加本机构岗位"));
    add(RenamePost, tr("修改岗位名称"));
    add(DeletePost, tr("删除当前岗位"));
    menu_->addSeparator();
    add(Refresh, tr("刷        新"), QKeySequence::Refresh);
    menu_->addSeparator();
    add(ShowPosts, tr("显示岗位"));
    // ShowPosts starts checked, so the first FormCreate loads posts together with units.
    entries_[ShowPosts]->setCheckable(true);
    entries_[ShowPosts]->setChecked(true);
    // Rename and delete from the keyboard pick the unit or post entry by the node's class.
    auto* renameKey = new QAction(this);
    renameKey->setShortcut(QKeySequence(Qt::Key_F2));
    renameKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree_->addAction(renameKey);
    auto* deleteKey = new QAction(this);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tree_->addAction(deleteKey);

    entries_[AddSiblingUnit]->setIcon(widgets::treeNodeIcon(TreeKind::Org, UnitNode));
    entries_[AddChildUnit]->setIcon(widgets::treeNodeIcon(TreeKind::Org, UnitNode));
    entries_[AddPost]->setIcon(widgets::treeNodeIcon(TreeKind::Org, PostNode));

    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(tree_, &QWidget::customContextMenuRequested, this, &TfrmOgnSet::EmpTreeContextMenu);
    // The entries follow the selected node, so their keys work exactly where the menu would
    // offer them.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A null item, as when the tree is cleared, leaves the entries' visibility as it was.
        if (item) prepareMenu(widgets::PathTreeView::nodeOf(item));
    });
    connect(entries_[AddSiblingUnit], &QAction::triggered, this,
            [this] { AddUnitClick(Placing::Sibling); });
    connect(entries_[AddChildUnit], &QAction::triggered, this,
            [this] { AddUnitClick(Placing::Child); });
    connect(entries_[RenameUnit], &QAction::triggered, this,
            [this] { RenameClick(RenameUnit, tr("修改机构名称"), tr("新机构名称：")); });
    connect(entries_[DeleteUnit], &QAction::triggered, this, [this] { DeleteClick(DeleteUnit); });
    connect(entries_[AddPost], &QAction::triggered, this, &TfrmOgnSet::AddPostClick);
    connect(entries_[RenamePost], &QAction::triggered, this,
            [this] { RenameClick(RenamePost, tr("修改岗位名称"), tr("新岗位名称：")); });
    connect(entries_[DeletePost], &QAction::triggered, this, [this] { DeleteClick(DeletePost); });
    connect(entries_[Refresh], &QAction::triggered, this, &TfrmOgnSet::FormCreate);
    connect(entries_[ShowPosts], &QAction::triggered, this, &TfrmOgnSet::ShowPostsClick);
    // A node has a single idClass, so at most one branch fires; on the root or with no current
    // node neither entry is triggered.
    connect(renameKey, &QAction::triggered, this, [this] {
        const auto node = tree_->currentNode();
        if (node && node->idClass == PostNode) entries_[RenamePost]->trigger();
        if (node && node->idClass == UnitNode) entries_[RenameUnit]->trigger();
    });
    connect(deleteKey, &QAction::triggered, this, [this] {
        const auto node = tree_->currentNode();
        if (node && node->idClass == PostNode) entries_[DeletePost]->trigger();
        if (node && node->idClass == UnitNode) entries_[DeleteUnit]->trigger();
    });

    widgets::ImeSwitcher::stamp(this);
    // This runs after every entry exists because FormCreate reads the ShowPosts check state.
    FormCreate();
    tree_->setFocus();
}

void TfrmOgnSet::FormCreate() {
    // The current node's id is kept so the reload can reselect it; 0 means nothing was current.
    // When itemFor finds no item, for example a post while posts are hidden, no current item is
    // restored.
    const qint64 keep = tree_->currentNode() ? tree_->currentNode()->id : 0;
    widgets::WaitCursor wait;
    widgets::guarded(
        [&] { tree_->showTree(LoadOrgTree(db_, 0, entries_[ShowPosts]->isChecked())); });
    if (QTreeWidgetItem* item = keep ? tree_->itemFor(keep) : nullptr) tree_->setCurrentItem(item);
}

// Root offers only AddChildUnit and Refresh. A unit offers the unit entries, AddPost, Refresh and
// ShowPosts. A post offers RenamePost, DeletePost, Refresh and ShowPosts. Any other class gets
// only Refresh.
bool TfrmOgnSet::entryApplies(MenuEntry e, int idClass) {
    const bool root = idClass == RootNode;
    const bool unit = idClass == UnitNode;
    const bool post = idClass == PostNode;
    switch (e) {
        case AddSiblingUnit:
        case RenameUnit:
        case DeleteUnit:
        case AddPost:
            return unit;
        case AddChildUnit:
            return root || unit;
        case RenamePost:
        case DeletePost:
            return post;
        case Refresh:
            return true;
        case ShowPosts:
            return !root;
        case EntryCount:
            break;
    }
    return false;
}

void TfrmOgnSet::prepareMenu(const TreeNode& node) {
    for (int e = 0; e < EntryCount; ++e)
        entries_[e]->setVisible(entryApplies(MenuEntry(e), node.idClass));
}

// With no current node, the empty optional passes straight through. A node the entry does not fit
// also yields empty, so an entry fired by a key on the wrong class does nothing.
std::optional<TreeNode> TfrmOgnSet::nodeFor(MenuEntry e) const {
    auto node = tree_->currentNode();
    if (node && !entryApplies(e, node->idClass)) return std::nullopt;
    return node;
}

void TfrmOgnSet::EmpTreeContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = tree_->itemAt(pos);
    if (!item) return;  // no node under the mouse: no menu
    // The clicked item is made current first because every handler reads tree_->currentNode().
    // prepareMenu is still called directly, since no currentItemChanged fires when the item was
    // already current.
    tree_->setCurrentItem(item);
    prepareMenu(widgets::PathTreeView::nodeOf(item));
    menu_->popup(tree_->viewport()->mapToGlobal(pos));
}

void TfrmOgnSet::AddUnitClick(Placing placing) {
    const auto node = nodeFor(placing == Placing::Sibling ? AddSiblingUnit : AddChildUnit);
    if (!node) return;
    const QString name = widgets::InputText(tr("添加组织机构"), tr("组织机构名称："), QString());
    // An empty name aborts before the database is touched.
    if (name.isEmpty()) return;
    TreeOutcome out;
    if (!widgets::guarded(
            [&] { out = AddTreeNode(db_, TreeKind::Org, *node, placing, name, UnitNode); }))
        return;
    // The new item is inserted without a reload: a sibling goes under the current item's parent,
    // and a child goes under the current item.
    if (out.node) {
        QTreeWidgetItem* at = tree_->currentItem();
        QTreeWidgetItem* parent = placing == Placing::Sibling ? at->parent() : at;
        QTreeWidgetItem* added = tree_->addNode(parent, *out.node);
        parent->setExpanded(true);
        tree_->setCurrentItem(added);
    }
    showOutcome(out);
}

void TfrmOgnSet::AddPostClick() {
    const auto node = nodeFor(AddPost);
    if (!node) return;
    const QString name = widgets::InputText(tr("添加岗位"), tr("岗位名称："), QString());
    if (name.isEmpty()) return;
    TreeOutcome out;
    if (!widgets::guarded(
            [&] { out = AddTreeNode(db_, TreeKind::Org, *node, Placing::Child, name, PostNode); }))
        return;
    // With posts hidden, the post is saved but not shown; it appears when ShowPosts is checked
    // again and the tree reloads.
    if (out.node && entries_[ShowPosts]->isChecked()) {
        QTreeWidgetItem* at = tree_->currentItem();
        QTreeWidgetItem* added = tree_->addNode(at, *out.node);
        at->setExpanded(true);
        tree_->setCurrentItem(added);
    }
    showOutcome(out);
}

void TfrmOgnSet::RenameClick(MenuEntry e, const QString& caption, const QString& prompt) {
    const auto node = nodeFor(e);
    if (!node) return;
    const QString name = widgets::InputText(caption, prompt, node->text);
    if (name.isEmpty()) return;
    TreeOutcome out;
    if (!widgets::guarded([&] { out = RenameTreeNode(db_, TreeKind::Org, *node, name); })) return;
    // The item text is changed only on a reported change, and it uses the text from the outcome,
    // not the typed name.
    if (out.changed && out.node) tree_->setNodeText(tree_->currentItem(), out.node->text);
    showOutcome(out);
}

void TfrmOgnSet::DeleteClick(MenuEntry e) {
    const auto node = nodeFor(e);
    if (!node) return;
    const QString question = deleteQuestion(TreeKind::Org, *node);
    // An empty question means no confirmation is asked, and the delete goes ahead.
    if (!question.isEmpty() && !widgets::AskConfirm(question)) return;
    TreeOutcome out;
    if (!widgets::guarded([&] { out = DeleteTreeNode(db_, TreeKind::Org, *node); })) return;
    // Only a reported change removes the item; showOutcome runs either way.
    if (out.changed) tree_->removeNode(tree_->currentItem());
    showOutcome(out);
}

void TfrmOgnSet::ShowPostsClick() {
    // Posts are tree nodes, so changing whether they show needs a full reload, which keeps the
    // current node if it is still present.
    FormCreate();
}

void TfrmOgnSet::showOutcome(const TreeOutcome& out) {
    widgets::showNotice(out.notice, out.message);
}

}  // namespace zelta::org
