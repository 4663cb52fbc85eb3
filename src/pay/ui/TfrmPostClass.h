#pragma once

#include <QDialog>
#include <optional>

#include "db/Database.h"
#include "pay/PayLevels.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;

namespace zelta::pay {

class PayRuleModel;

// "工资级别设置": the pay levels on the left; the chosen level's employee rules, unit
// settings and unit rules on the right. In management mode levels are added, deleted,
// renamed and their rules edited; in selection mode the user only picks one.
class TfrmPostClass : public QDialog {
    Q_OBJECT

  public:
    enum class Mode { Manage = 0, Select = 1 };

    TfrmPostClass(db::Database& db, Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // The level picked in selection mode, -1 without one.
    qint64 chosenLevel() const { return chosen_; }
    bool hasPendingEdits() const { return dirty_; }

    QListWidget* levelList() const { return PLList_; }
    QLabel* captionPanel() const { return PLName_; }
    QTableView* employeeGrid() const { return EmpGrid_; }
    QTableView* unitGrid() const { return OgnGrid_; }
    PayRuleModel* employeeModel() const { return modModel_; }
    PayRuleModel* unitModel() const { return ognModel_; }
    QCheckBox* unitCheck() const { return DBCheckBox1_; }
    QComboBox* unitLevelBox() const { return OgnLevel_; }
    QAction* addAction() const { return N1_; }
    QAction* deleteAction() const { return N3_; }
    QAction* editAction() const { return N6_; }
    QAction* refreshAction() const { return N5_; }
    QPushButton* saveButton() const { return SaveCmd_; }
    QPushButton* cancelButton() const { return CancelCmd_; }
    QPushButton* exitButton() const { return dxButton3_; }
    QPushButton* okButton() const { return OKCmd_; }
    QPushButton* selectCancelButton() const { return CanCmd_; }

    // Selects the row of the list as a click does; -1 clears the selection.
    void selectLevel(int row);

    void done(int result) override;

  private:
    void FormShow();
    void ListLevels();
    void PLListClick();
    void PLListDblClick();
    void N1Click();
    void N3Click();
    void N5Click();
    void N6Click();
    void SaveCmdClick();
    void CancelCmdClick();
    void OKCmdClick();
    void showRules();
    void clearRules();
    void setDirty(bool dirty);
    bool offerToSave();
    qint64 selectedId() const;
    QString selectedName() const;

    db::Database& db_;
    Mode mode_;
    qint64 chosen_ = -1;
    bool dirty_ = false;
    bool loading_ = false;
    std::optional<PayLevelRules> rules_;

    QListWidget* PLList_;
    QLabel* PLName_;
    PayRuleModel* modModel_;
    PayRuleModel* ognModel_;
    QTableView* EmpGrid_;
    QTableView* OgnGrid_;
    QCheckBox* DBCheckBox1_;
    QComboBox* OgnLevel_;
    QMenu* menu_;
    QAction* N1_;
    QAction* N3_;
    QAction* N5_;
    QAction* N6_;
    QWidget* managePanel_;
    QWidget* selectPanel_;
    QPushButton* SaveCmd_;
    QPushButton* CancelCmd_;
    QPushButton* dxButton3_;
    QPushButton* OKCmd_;
    QPushButton* CanCmd_;
};

// The pay level window in selection mode: the chosen level's PL_ID, or -1 when the window is
// left without a choice.
qint64 PickPayLevel(db::Database& db, QWidget* parent = nullptr);

}  // namespace zelta::pay
