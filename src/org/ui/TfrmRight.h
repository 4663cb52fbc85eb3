#pragma once

#include <QDialog>
#include <QList>

#include "db/Database.h"
#include "org/UserList.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::org {

class UserListModel;

// "员工权限设置": find employees on the organization tree, then grant or withdraw action
// rights and set data scopes for several of them at once.
class TfrmRight : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmRight(db::Database& db, QWidget* parent = nullptr);

    widgets::PathTreeView* tree() const { return tree_; }
    QTableView* staffGrid() const { return grid_; }
    UserListModel* staffModel() const { return model_; }
    QTreeWidget* rightsList() const { return rights_; }
    QPushButton* loadButton() const { return load_; }
    // The filters over the list: a text found in name, staff number or login (Ctrl+F), a
    // right held, a data scope, no password yet, the suspended staff.
    QLineEdit* findEdit() const { return find_; }
    QComboBox* rightFilter() const { return rightFilter_; }
    QComboBox* scopeFilter() const { return scopeFilter_; }
    QCheckBox* noPasswordFilter() const { return noPassword_; }
    QCheckBox* suspendedFilter() const { return suspended_; }
    QLabel* countLabel() const { return count_; }
    QLabel* listCaption() const { return caption_; }
    QLabel* listMessage() const { return message_; }
    // The filters as they stand now.
    UserListFilter filter() const;
    QMenu* scopeMenu() const { return scopeMenu_; }
    QMenu* rightsMenu() const { return rightsMenu_; }
    QAction* scopeAction(int scope) const { return scopeActions_[scope - 1]; }
    QAction* grantAction() const { return grant_; }
    QAction* withdrawAction() const { return withdraw_; }
    QAction* resetPasswordAction() const { return resetPassword_; }

    // Fills the rights list with the rights of one employee.
    void ShowUserRights(qint64 eId);
    // The E_IDs of the selected grid rows, in the order they were selected.
    QList<qint64> selectedEmployees() const;
    // The F_Actions of the selected rights, in list order.
    QList<int> selectedActions() const;

  private:
    void EmpTreeChange();
    void LoadCmdClick();
    void FilterChanged();
    // Opens the list of the selected node (the root: the whole organization) under the
    // filters; keeps the rows whose ids are in `keep` selected.
    void openStaffList(const QList<qint64>& keep = {}, qint64 current = 0);
    void closeStaffList();
    void updateCount();
    void StaffGridCurrentChanged();
    void SetActionRights(bool grant);
    void SetDataScope(int scope);
    void ResetPasswordCmdClick();
    void RightsContextMenu(const QPoint& pos);
    void GridContextMenu(const QPoint& pos);

    db::Database& db_;
    widgets::PathTreeView* tree_ = nullptr;
    QTableView* grid_ = nullptr;
    UserListModel* model_ = nullptr;
    QTreeWidget* rights_ = nullptr;
    QPushButton* load_ = nullptr;
    QLineEdit* find_ = nullptr;
    QComboBox* rightFilter_ = nullptr;
    QComboBox* scopeFilter_ = nullptr;
    QCheckBox* noPassword_ = nullptr;
    QCheckBox* suspended_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer* findDelay_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QMenu* scopeMenu_ = nullptr;
    QMenu* rightsMenu_ = nullptr;
    QAction* scopeActions_[3] = {};
    QAction* grant_ = nullptr;
    QAction* withdraw_ = nullptr;
    QAction* resetPassword_ = nullptr;
    qint64 rightsOf_ = 0;
    bool passwordsKnown_ = true;  // false where the server keeps the passwords
};

}  // namespace zelta::org
