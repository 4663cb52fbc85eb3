#pragma once

#include <QList>
#include <QWidget>

#include "appraisal/Projects.h"
#include "db/Database.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelta::widgets {
class NullableDateEdit;
}  // namespace zelta::widgets

namespace zelta::appraisal {

// "考核流程管理": the projects in a tree, the selected one's name and period, start and end
// of the current project, and the progress monitor with its six questions.
class TfrmExamFlow : public QWidget {
    Q_OBJECT

  public:
    // How the edited project stands: nothing open, shown, changed, or new and unsaved.
    enum class EditState { Closed, Browse, Edit, Insert };

    explicit TfrmExamFlow(db::Database& db, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return EFTree; }
    QLineEdit* nameEdit() const { return DBEdit1; }
    widgets::NullableDateEdit* beginEdit() const { return DBDateTimeEditEh1; }
    widgets::NullableDateEdit* endEdit() const { return DBDateTimeEditEh2; }
    QPushButton* saveButton() const { return SaveCmd; }
    QPushButton* cancelButton() const { return CancelCmd; }
    QPushButton* beginButton() const { return BeginCmd; }
    QPushButton* endButton() const { return EndCmd; }
    QPushButton* lookButton() const { return LookCmd; }
    QComboBox* flowBox() const { return FlowBox; }
    QPlainTextEdit* monitor() const { return memo; }
    QGroupBox* lookGroup() const { return LookRG; }
    QList<QRadioButton*> lookChoices() const { return radios_; }
    QTableWidget* lookList() const { return LookList; }
    QLabel* stateName() const { return StateName; }
    QProgressBar* progressBar() const { return PBar; }
    QAction* newProjectAction() const { return N1; }
    QAction* deleteProjectAction() const { return N3; }
    QAction* buildProjectAction() const { return y1; }

    qint64 currentProjectId() const { return currentId_; }
    EditState editState() const { return state_; }
    // Selects the tree child of this project (0: the root), as a click does.
    void selectProject(qint64 eifId);
    qint64 selectedProjectId() const;

  private:
    void FormCreate();
    void LoadFlowState();
    void ListProjectsIntoTree();
    void EFTreeChange();
    void N1Click();
    void N3Click();
    void y1Click();
    void SaveCmdClick();
    void CancelCmdClick();
    void BeginCmdClick();
    void EndCmdClick();
    void FlowBoxChange();
    void LookCmdClick();
    void LookRGClick(int choice);

    void showProject(const ProjectRow& row, EditState state);
    void closeProject();
    void setEditState(EditState state);
    void edited();
    void clearLookList();
    QTreeWidgetItem* selectedChild() const;

    db::Database& db_;
    QTreeWidget* EFTree;
    QMenu* treeMenu_;
    QAction* N1;
    QAction* N3;
    QAction* y1;
    QLineEdit* DBEdit1;
    widgets::NullableDateEdit* DBDateTimeEditEh1;
    widgets::NullableDateEdit* DBDateTimeEditEh2;
    QPushButton* SaveCmd;
    QPushButton* CancelCmd;
    QPushButton* BeginCmd;
    QPushButton* EndCmd;
    QLabel* StateName;
    QProgressBar* PBar;
    QComboBox* FlowBox;
    QPushButton* LookCmd;
    QPlainTextEdit* memo;
    QGroupBox* LookRG;
    QGridLayout* lookLayout_;
    QButtonGroup* lookButtons_;
    QList<QRadioButton*> radios_;
    QTableWidget* LookList;

    ProjectRow edited_;  // the project in the editor (EFQry)
    EditState state_ = EditState::Closed;
    bool loading_ = false;  // filling the editor is no user edit
    qint64 currentId_ = 0;
    QString currentName_;
    qint64 monitoredId_ = 0;  // the project the monitor text speaks of, 0 while it is empty
};

}  // namespace zelta::appraisal
