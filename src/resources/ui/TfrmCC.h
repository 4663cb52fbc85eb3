#pragma once

#include "db/Database.h"
#include "widgets/RecordEditorDialog.h"

class QLineEdit;
class QTableView;

namespace zelta::resources {

class KpiListModel;
class ScaleModel;

// "考核指标达标标度": the scale descriptions of the KPI list's current KPI, edited in place;
// the navigation buttons move along the KPI list.
class TfrmCC : public widgets::RecordEditorDialog {
    Q_OBJECT

  public:
    TfrmCC(db::Database& db, KpiListModel* list, int row, QWidget* parent = nullptr);

    QLineEdit* kpiName() const { return kpiName_; }
    QTableView* grid() const { return grid_; }
    ScaleModel* model() const { return model_; }
    int currentRow() const { return row_; }

    void reject() override;

  protected:
    int recordCount() const override;
    int currentRecord() const override { return row_; }
    void moveTo(int row) override;

  private:
    void LoadScales();
    void AddClick();
    void DeleteClick();
    void SaveCmdClick();
    void CancelCmdClick();
    bool leaveEdits();

    db::Database& db_;
    KpiListModel* list_;
    int row_ = -1;
    ScaleModel* model_;
    QLineEdit* kpiName_;
    QTableView* grid_;
};

}  // namespace zelta::resources
