#pragma once

#include <array>

#include "db/Database.h"
#include "widgets/PathTreeView.h"

class QAction;
class QMenu;

namespace zelta::resources {

// A classification tree (KPI class tree A or B, or the template groups) in a tree view.
// Editable trees carry the pop-up menu of the KPI and template windows: add a sibling or
// child class, delete, rename, refresh; picking trees only load.
class ClassTreeView : public widgets::PathTreeView {
    Q_OBJECT

  public:
    enum MenuEntry { AddSibling, AddChild, DeleteClass, RenameClass, Refresh, EntryCount };

    ClassTreeView(db::Database& db, org::TreeKind kind, bool editable, QWidget* parent = nullptr);

    // LoadClassTree: the whole tree, expanded, the root selected.
    void loadTree();
    // The current node when it is a class (not the root).
    std::optional<org::TreeNode> currentClass() const;

    QMenu* popupMenu() const { return menu_; }
    QAction* entry(MenuEntry e) const { return entries_[e]; }
    // Shows the entries that apply to a node of class `idClass`.
    void prepareMenu(int idClass);
    // The caption of the name box for a new class: "添加分类A", "添加分类B" or "添加分类".
    QString addCaption() const;

    void AddClassNode(org::Placing placing);
    void RenameClassNode();
    void DeleteClassNode();

  private:
    void TreeContextMenu(const QPoint& pos);

    db::Database& db_;
    QMenu* menu_ = nullptr;
    std::array<QAction*, EntryCount> entries_{};
};

}  // namespace zelta::resources
