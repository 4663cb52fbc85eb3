#pragma once

#include <QDialog>
#include <array>

#include "db/Database.h"
#include "org/PathTree.h"

class QAction;
class QMenu;
class QPushButton;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::org {

// "组织机构设置": the organization tree with its pop-up menu, where units and posts are added,
// renamed and deleted.
class TfrmOgnSet : public QDialog {
    Q_OBJECT

  public:
    // The pop-up menu's entries, in menu order (separators aside).
    enum MenuEntry {
        AddSiblingUnit,
        AddChildUnit,
        RenameUnit,
        DeleteUnit,
        AddPost,
        RenamePost,
        DeletePost,
        Refresh,
        ShowPosts,
        EntryCount,
    };

    explicit TfrmOgnSet(db::Database& db, QWidget* parent = nullptr);

    widgets::PathTreeView* tree() const { return tree_; }
    QMenu* popupMenu() const { return menu_; }
    QAction* entry(MenuEntry e) const { return entries_[e]; }
    QPushButton* exitButton() const { return exit_; }

    // Shows the entries that apply to `node` and hides the others, as before the menu opens.
    void prepareMenu(const TreeNode& node);
    // Whether an entry is offered on a node of class `idClass`.
    static bool entryApplies(MenuEntry e, int idClass);

  private:
    void FormCreate();
    void EmpTreeContextMenu(const QPoint& pos);
    void AddUnitClick(Placing placing);
    void AddPostClick();
    void RenameClick(MenuEntry e, const QString& caption, const QString& prompt);
    void DeleteClick(MenuEntry e);
    // The selected node when entry `e` applies to it.
    std::optional<TreeNode> nodeFor(MenuEntry e) const;
    void ShowPostsClick();
    void showOutcome(const TreeOutcome& out);

    db::Database& db_;
    widgets::PathTreeView* tree_ = nullptr;
    QMenu* menu_ = nullptr;
    std::array<QAction*, EntryCount> entries_{};
    QPushButton* exit_ = nullptr;
};

}  // namespace zelta::org
