#pragma once

#include <QDialog>
#include <functional>

#include "db/Database.h"
#include "org/PathTree.h"
#include "resources/KpiLibrary.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelta::resources {

class KpiListModel;

// "指标管理": edits the current KPI of the library list, moves along the list, and adds KPIs
// to the loaded class.
class TfrmKPIs : public QDialog {
    Q_OBJECT

  public:
    // `requery` reloads the list from the database (the filter stays).
    TfrmKPIs(db::Database& db, KpiListModel* list, int row, bool addMode, org::TreeKind tree,
             const org::TreeNode& node, std::function<void()> requery, QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return name_; }
    QCheckBox* publicBox() const { return public_; }
    QPlainTextEdit* memoEdit() const { return memo_; }
    QPushButton* firstButton() const { return first_; }
    QPushButton* priorButton() const { return prior_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* lastButton() const { return last_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    bool isEditing() const { return editing_; }
    // The list row the dialog stands on (-1 while a new KPI is being written).
    int currentRow() const { return row_; }
    qint64 currentKpiId() const { return current_.id; }

    void reject() override;

  private:
    void moveTo(int row);
    void showCurrent();
    void setEditing(bool editing);
    bool NewClick();
    void SaveCmdClick();
    void CancelCmdClick();

    db::Database& db_;
    KpiListModel* list_;
    int row_ = -1;
    org::TreeKind tree_;
    org::TreeNode node_;
    std::function<void()> requery_;
    Kpi current_;
    bool editing_ = false;
    bool filling_ = false;
    QLineEdit* name_;
    QCheckBox* public_;
    QPlainTextEdit* memo_;
    QPushButton* first_;
    QPushButton* prior_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* new_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* exit_;
};

}  // namespace zelta::resources
