#pragma once

#include <functional>

#include "db/Database.h"
#include "resources/AppraisalTemplates.h"
#include "resources/TemplateItemList.h"
#include "widgets/RecordEditorDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zelta::resources {

class TemplateItemModel;
class TemplateListModel;

// "考核表模板设计": the weighted KPI lines of the template list's current template. Lines are
// added from the KPI selection, weighted in place and saved as a whole; the weight sum decides
// whether the template is usable.
class TfrmED : public widgets::RecordEditorDialog {
    Q_OBJECT

  public:
    // `requery` reloads the template list (its totals change with each save).
    TfrmED(db::Database& db, TemplateListModel* list, int row, std::function<void()> requery,
           QWidget* parent = nullptr);

    // The "导 出" command (the template's sheet), provided by the exchange windows; the button
    // stays hidden while none is set.
    using ExportHandler = std::function<void(db::Database&, qint64 emId, QWidget* parent)>;
    static void setExportHandler(ExportHandler handler);

    TemplateItemList& items() { return items_; }
    QTableView* grid() const { return grid_; }
    TemplateItemModel* model() const { return model_; }
    QLabel* sumLabel() const { return sum_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* nowTotalEdit() const { return nowTotal_; }
    QCheckBox* usableBox() const { return usable_; }
    QPushButton* exportButton() const { return export_; }
    int currentRow() const { return row_; }

    // Appends KPIs as the selection's "确 定" does, reporting each duplicate.
    void addKPIs(const std::vector<Kpi>& kpis);

    void reject() override;

  protected:
    int recordCount() const override;
    int currentRecord() const override { return row_; }
    void moveTo(int row) override;

  private:
    void showTemplate();
    void updateState();
    void AddClick();
    void DeleteClick();
    void SaveCmdClick();
    void CancelCmdClick();

    db::Database& db_;
    TemplateListModel* list_;
    int row_ = -1;
    std::function<void()> requery_;
    ExamTemplate current_;
    TemplateItemList items_;
    TemplateItemModel* model_;
    QLineEdit* name_;
    QCheckBox* public_;
    QLineEdit* nowTotal_;
    QLineEdit* total_;
    QCheckBox* usable_;
    QTableView* grid_;
    QLabel* sum_;
    QPushButton* export_;
};

}  // namespace zelta::resources
