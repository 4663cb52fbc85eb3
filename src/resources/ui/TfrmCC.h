#pragma once

#include <QDialog>

#include "db/Database.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace zelta::resources {

class KpiListModel;
class ScaleModel;

// "考核指标达标标度": the scale descriptions of the KPI list's current KPI, edited in place;
// the navigation buttons move along the KPI list.
class TfrmCC : public QDialog {
    Q_OBJECT

  public:
    TfrmCC(db::Database& db, KpiListModel* list, int row, QWidget* parent = nullptr);

    QLineEdit* kpiName() const { return kpiName_; }
    QTableView* grid() const { return grid_; }
    ScaleModel* model() const { return model_; }
    QPushButton* firstButton() const { return first_; }
    QPushButton* priorButton() const { return prior_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* lastButton() const { return last_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    int currentRow() const { return row_; }

    void reject() override;

  private:
    void moveTo(int row);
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
    QPushButton* first_;
    QPushButton* prior_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* cancel_;
    QPushButton* exit_;
};

}  // namespace zelta::resources
