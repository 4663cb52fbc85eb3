#pragma once

#include <QDialog>
#include <vector>

#include "appraisal/TableDesign.h"

class QAction;
class QListWidget;
class QMenu;
class QPushButton;

namespace zelta::appraisal {

class DesignTablePage;

// "员工考核表设计": the tables of the employees chosen in the design window. With one
// employee selected his tables are listed and edited; with several, one new table is saved
// for the first and copied to the others, each copy with its own employee as self evaluator.
class TfrmEmpTableDes : public QDialog {
    Q_OBJECT

  public:
    TfrmEmpTableDes(db::Database& db, std::vector<DesignObject> employees,
                    QWidget* parent = nullptr);

    QListWidget* acceptList() const { return acceptList_; }
    QListWidget* tableList() const { return tableList_; }
    DesignTablePage* tablePage() const { return page_; }
    QMenu* tableMenu() const { return menu_; }
    QAction* addTableEntry() const { return n1_; }
    QAction* deleteTableEntry() const { return n3_; }
    QPushButton* exitButton() const { return exit_; }
    bool isMenuAttached() const { return menuAttached_; }
    // The employees selected in the list, in list order.
    std::vector<DesignObject> selectedEmployees() const;

    void AcceptListChange();
    void TableListChange();
    void N1Click();
    void N3Click();
    void SpeedButton1Click();
    void reject() override;

  private:
    void acceptSelectionChanged();
    // Before the open table is left with unsaved changes: asks 保存 / 不保存 / 取消; true when
    // the designer may move on.
    bool mayLeaveTable();
    // Puts both lists back on what the designer shows (after 取消).
    void returnToShown();
    void selectAccepted(const QList<int>& rows);
    void selectTable(qint64 etId);
    void fillTables(qint64 selectEtId = 0);

    db::Database& db_;
    std::vector<DesignObject> employees_;
    bool menuAttached_ = false;
    bool filling_ = false;       // the lists are being set by the designer itself
    QList<int> shownEmployees_;  // the rows of the employees the designer shows
    QListWidget* acceptList_;
    QListWidget* tableList_;
    DesignTablePage* page_;
    QMenu* menu_;
    QAction* n1_;
    QAction* n3_;
    QPushButton* exit_;
};

}  // namespace zelta::appraisal
