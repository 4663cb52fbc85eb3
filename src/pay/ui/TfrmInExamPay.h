#pragma once

#include <QDialog>
#include <vector>

#include "db/Database.h"
#include "pay/PayRun.h"
#include "pay/PaySheet.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zelta::pay {

// "【绩效工资录入卡】": one employee's amounts of the loaded sheet (the totals are not shown),
// edited in place, saved with "保 存"; "上一条" and "下一条" walk the sheet's employees.
class TfrmInExamPay : public QDialog {
    Q_OBJECT

  public:
    TfrmInExamPay(db::Database& db, qint64 epnId, qint64 eatId, std::vector<PaySheetRow> staff,
                  int index, const QString& setName, const QString& runName,
                  QWidget* parent = nullptr);

    QTableWidget* payGrid() const { return PayGrid_; }
    QLabel* employeeInfo() const { return EmpInfo_; }
    QPushButton* priorButton() const { return PriorCmd_; }
    QPushButton* nextButton() const { return NextCmd_; }
    QPushButton* saveButton() const { return SaveCmd_; }
    int index() const { return index_; }

    void PriorCmdClick();
    void NextCmdClick();
    // Writes the edited amounts; false (nothing written) when one is not an amount.
    bool SaveCmdClick();
    // Amounts typed and not saved are not dropped unasked: moving to another employee and
    // closing the card ask save / don't save / cancel first.
    void done(int result) override;

  private:
    void loadCard();
    bool hasUnsavedAmounts();
    bool mayLeaveCard();

    db::Database& db_;
    qint64 epnId_, eatId_;
    std::vector<PaySheetRow> staff_;
    int index_;
    std::vector<PayCardLine> lines_;
    QLabel* EmpInfo_;
    QLabel* photo_;
    QTableWidget* PayGrid_;
    QPushButton* PriorCmd_;
    QPushButton* NextCmd_;
    QPushButton* SaveCmd_;
    QPushButton* DelCmd_;
};

}  // namespace zelta::pay
