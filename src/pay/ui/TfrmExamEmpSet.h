#pragma once

#include <QWidget>
#include <vector>

#include "db/Database.h"

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace zelta::pay {

// "员工绩效工资帐套设置": the account sets, the members of the chosen one, and the active
// employees who belong to no set; members are added at a pay level, moved and removed.
class TfrmExamEmpSet : public QWidget {
    Q_OBJECT

  public:
    explicit TfrmExamEmpSet(db::Database& db, QWidget* parent = nullptr);

    enum MemberColumn { ColName, ColDpt, ColPost, ColHead, ColLevel, MemberColumnCount };

    QListWidget* accountSetList() const { return ATList_; }
    QTreeWidget* memberList() const { return EmpList_; }
    QTreeWidget* unassignedList() const { return UnSetList_; }
    QLabel* captionPanel() const { return NowAT_; }
    QPushButton* addButton() const { return SetCmd_; }
    QPushButton* removeButton() const { return UnSetCmd_; }
    QPushButton* moveButton() const { return MoveCmd_; }
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* exitButton() const { return ToolButton7_; }
    QString statusText(int panel) const;  // the four panels, 0 to 3

    void selectAccountSet(int row);
    // Selects these rows of a list (by position), as a user's ctrl-clicks do.
    static void selectRows(QTreeWidget* list, const std::vector<int>& rows);

  private:
    void FormCreate();
    void ListSets();
    void ListUnassigned();
    void ListMembers();
    void ATListChange();
    void SetCmdClick();
    void UnSetCmdClick();
    void MoveCmdClick();
    qint64 selectedSetId() const;
    static std::vector<qint64> selectedIds(const QTreeWidget* list);

    db::Database& db_;
    QListWidget* ATList_;
    QTreeWidget* EmpList_;
    QTreeWidget* UnSetList_;
    QLabel* NowAT_;
    QPushButton* SetCmd_;
    QPushButton* UnSetCmd_;
    QPushButton* MoveCmd_;
    QToolButton* refresh_;
    QToolButton* ToolButton7_;
    QLabel* status_[4];
};

}  // namespace zelta::pay
