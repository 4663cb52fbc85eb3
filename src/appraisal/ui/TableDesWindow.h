#pragma once

#include <QWidget>
#include <optional>

#include "appraisal/TableDesign.h"
#include "org/StaffFilter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::appraisal {

class DesignTablePage;
class EmployeeObjectModel;

// "考核表设计": the tables of the current project's objects. Unit objects are designed on the
// first tab; employee objects are listed on the second and designed in the employee designer.
// Both tabs also choose the objects' final corrector.
class TfrmTableDes : public QWidget {
    Q_OBJECT

  public:
    enum Tab { UnitTab, EmployeeTab };
    enum UnitPage { ListPage, DetailPage };
    enum TableColumn { ColName, ColAccept, ColAdmin, ColTotal, ColPower, TableColumnCount };

    explicit TfrmTableDes(db::Database& db, QWidget* parent = nullptr);

  protected:
    void closeEvent(QCloseEvent* event) override;

  public:
    const std::optional<DesignProject>& project() const { return project_; }
    const std::optional<DesignObject>& unitObject() const { return unit_; }
    widgets::PathTreeView* tree() const { return tree_; }
    QTabWidget* tabs() const { return tabs_; }
    QTabWidget* unitPages() const { return pc1_; }
    QLineEdit* unitNameEdit() const { return unitName_; }
    QLineEdit* unitPowerEdit() const { return unitPower_; }
    QCheckBox* unitCompleteBox() const { return unitComplete_; }
    QLineEdit* correctorEdit() const { return corrector_; }
    QToolButton* correctorButton() const { return correctorCmd_; }
    QTreeWidget* tableList() const { return tableList_; }
    DesignTablePage* tablePage() const { return page_; }
    QMenu* tableMenu() const { return listMenu_; }
    QAction* addTableEntry() const { return n1_; }
    QAction* deleteTableEntry() const { return n3_; }
    QTableView* employeeGrid() const { return empGrid_; }
    EmployeeObjectModel* employeeModel() const { return empModel_; }
    QMenu* employeeMenu() const { return empMenu_; }
    QAction* designEntry() const { return n6_; }
    QAction* correctorEntry() const { return n8_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* designButton() const { return design_; }
    QPushButton* exitButton() const { return exit_; }
    // The selected employee objects, in the grid's order.
    std::vector<DesignObject> selectedEmployees() const;

    void EmpTreeChange();
    void PC1Change();
    void N1Click();
    void N3Click();
    void SpeedButton1Click();  // 选用本机构负责人
    void SpeedButton4Click();  // the unit's final corrector
    void EmpLoadClick();
    void EmpFilterClick();
    void DesCmdClick();
    void N8Click();

  private:
    // Before the open table is left with unsaved changes: asks 保存 / 不保存 / 取消 over the
    // table; true when the window may move on.
    bool mayLeaveTable();
    // Puts the tree and the pages back on what the window shows (after 取消).
    void returnToShown();
    void openUnit(qint64 stId, const QString& name);
    void closeUnit();
    void showUnit();
    void refreshUnit();
    void fillTableList(qint64 selectEtId = 0);
    void closeEmployees();
    void reloadEmployees();
    void reloadEmployeesKeepingSelection();
    void updateButtons();

    db::Database& db_;
    std::optional<DesignProject> project_;
    std::optional<DesignObject> unit_;
    bool unitSelected_ = false;
    bool switchingPage_ = false;
    bool returning_ = false;
    std::optional<qint64> shownNode_;  // the tree node the tabs show
    std::optional<org::TreeNode> loadedNode_;
    org::StaffFilter filterState_;
    widgets::PathTreeView* tree_;
    QTabWidget* tabs_;
    QLineEdit* unitName_;
    QLineEdit* unitPower_;
    QCheckBox* unitComplete_;
    QLineEdit* corrector_;
    QToolButton* correctorCmd_;
    QLabel* noObject_;
    QTabWidget* pc1_;
    QTreeWidget* tableList_;
    DesignTablePage* page_;
    QMenu* listMenu_;
    QAction* n1_;
    QAction* n3_;
    QTableView* empGrid_;
    EmployeeObjectModel* empModel_;
    QMenu* empMenu_;
    QAction* n6_;
    QAction* n8_;
    QPushButton* load_;
    QPushButton* filter_;
    QPushButton* design_;
    QPushButton* exit_;
};

// Registers the design window with the main window's action "考核表设计", and the table
// export with the template designer.
void registerDesignWindows();

}  // namespace zelta::appraisal
