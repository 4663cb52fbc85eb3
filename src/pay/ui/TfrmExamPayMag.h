#pragma once

#include <QWidget>
#include <optional>

#include "db/Database.h"
#include "pay/AccountSets.h"
#include "pay/PaySheet.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::pay {

// "绩效工资管理": the pay sheet of the current account set and a pay run for the employees
// under an organization node; pay is generated, edited on the pay card, deleted and exported.
class TfrmExamPayMag : public QWidget {
    Q_OBJECT

  public:
    TfrmExamPayMag(db::Database& db, qint64 userId, int dataScope, QWidget* parent = nullptr);

    void setAccountSet(const AccountSet& set);
    const std::optional<AccountSet>& accountSet() const { return set_; }

    widgets::PathTreeView* tree() const { return DptTree_; }
    QComboBox* runChooser() const { return EFName_; }
    QTreeWidget* payList() const { return PayList_; }
    QToolButton* enterButton() const { return InCmd_; }
    QToolButton* deleteButton() const { return DelCmd_; }
    QToolButton* exportButton() const { return OUTCMD_; }
    QString statusText(int panel) const;
    const PaySheet& sheet() const { return sheet_; }

    void ChooseAccountSetClick();
    void NewPayClick();
    void LoadClick();
    void InCmdClick();
    void DeleteEmployeeClick();
    void DeleteSheetClick();
    void ExportSheetClick();
    void ExportSlipsClick();
    void ListPayRuns();

  private:
    void clearSheet();
    void showSheet();
    int selectedRow() const;
    // The sheet as shown, to a workbook the user names: the pay sheet, or the pay slips.
    void exportShown(bool slips);

    db::Database& db_;
    int dataScope_;
    std::optional<AccountSet> set_;
    qint64 runId_ = 0;
    QString runName_;
    PaySheet sheet_;
    widgets::PathTreeView* DptTree_;
    QLabel* DptName_;
    QComboBox* EFName_;
    QTreeWidget* PayList_;
    QProgressBar* progress_;
    QToolButton* InCmd_;
    QToolButton* DelCmd_;
    QToolButton* OUTCMD_;
    QLabel* status_[6];
};

}  // namespace zelta::pay
