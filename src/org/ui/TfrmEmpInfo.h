#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "org/StaffFilter.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace zelta::widgets {
class FrozenTableView;
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::org {

class PostDetailsPanel;
class StaffListModel;
class UnitDetailsPanel;

// "基本信息": the organization tree the user's data scope shows, the unit or post panel of
// the selected node, and the staff list with every command of the staff register.
class TfrmEmpInfo : public QWidget {
    Q_OBJECT

  public:
    // The pop-up menu of the staff list, in menu order.
    enum MenuEntry {
        MenuAdd,
        MenuDelete,
        MenuEdit,
        MenuFilter,
        MenuChangePost,
        MenuSuspend,
        MenuSuspendedList,
        MenuImport,
        MenuExport,
        MenuCount,
    };
    enum Page { UnitPage, PostPage, StaffPage };

    TfrmEmpInfo(db::Database& db, int dataScope, qint64 userId, QWidget* parent = nullptr);
    ~TfrmEmpInfo() override;

    // The staff import and export live with the spreadsheet exchange; it hands its commands
    // over here. Until then their menu entries stay disabled.
    using StaffCommand = std::function<void(TfrmEmpInfo& window)>;
    static void setImportCommand(StaffCommand command);
    static void setExportCommand(StaffCommand command);

    db::Database& database() const { return db_; }
    widgets::PathTreeView* tree() const { return tree_; }
    QTabWidget* pages() const { return pages_; }
    UnitDetailsPanel* unitPanel() const { return unitPanel_; }
    PostDetailsPanel* postPanel() const { return postPanel_; }
    widgets::FrozenTableView* grid() const { return grid_; }
    StaffListModel& staffList() const { return *model_; }
    const StaffFilter& staffFilter() const { return filter_; }
    QLabel* countLabel() const { return count_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* listCaption() const { return listCaption_; }
    QMenu* popupMenu() const { return menu_; }
    QAction* entry(MenuEntry e) const { return entries_[e]; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* filterButton() const { return filterCmd_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* exitButton() const { return exit_; }

    // Selects the node `id` in the tree (as a click on it does); false when not shown.
    bool selectNode(qint64 id);
    // The row of the staff list that commands work on; -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    // Reads the open staff list again, keeping the current employee where he still is.
    void reloadStaffList();

    void LoadCmdClick();
    void AddCmdClick();
    void EditCmdClick();
    void DelCmdClick();
    void FilterCmdClick();
    void SearchCmdClick();
    void ChangePostClick();
    void SuspendClick();
    void SuspendedListClick();

    // Before the shown unit or post is left: its panel's unsaved edits are saved, dropped or
    // kept as the user answers; false keeps them (and the node).
    bool mayLeaveNode();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void loadTree();
    void reloadTree();
    void EmpTreeChange();
    void listOpened();
    void listClosed();
    void updateCommands();
    void updateCount();
    void openDetail(int mode);
    std::optional<TreeNode> selectedNode() const;
    QString parentTextOfSelected() const;
    void closeWindow();
    void GridContextMenu(const QPoint& pos);

    db::Database& db_;
    int dataScope_;
    qint64 userId_;
    StaffFilter filter_;
    widgets::PathTreeView* tree_ = nullptr;
    QLabel* treeMessage_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QStackedWidget* rightStack_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* listCaption_ = nullptr;
    UnitDetailsPanel* unitPanel_ = nullptr;
    PostDetailsPanel* postPanel_ = nullptr;
    widgets::FrozenTableView* grid_ = nullptr;
    StaffListModel* model_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* filterText_ = nullptr;
    QMenu* menu_ = nullptr;
    std::array<QAction*, MenuCount> entries_{};
    QPushButton* load_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* filterCmd_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace zelta::org
