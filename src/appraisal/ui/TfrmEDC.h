#pragma once

#include <vector>

#include "appraisal/TableDesign.h"
#include "widgets/RecordEditorDialog.h"

class QLineEdit;
class QTableWidget;

namespace zelta::appraisal {

// "考核指标达标标度": the scale descriptions of a saved table's items, one item at a time.
// Each save and each deletion is written at once; the item's copy is changed, never its KPI's.
class TfrmEDC : public widgets::RecordEditorDialog {
    Q_OBJECT

  public:
    enum Column { ColName, ColExp, ColumnCount };

    // `items` are the stored items of the open table; `row` the item to start on.
    TfrmEDC(db::Database& db, std::vector<DesignItem> items, int row, QWidget* parent = nullptr);

    int currentRow() const { return row_; }
    bool isEditing() const { return editing_ >= 0; }
    QLineEdit* itemEdit() const { return item_; }
    QTableWidget* grid() const { return grid_; }
    const std::vector<ItemScale>& scales() const { return scales_; }

    void AddClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void reject() override;

  protected:
    int recordCount() const override { return static_cast<int>(items_.size()); }
    int currentRecord() const override { return row_; }
    void moveTo(int row) override;

  private:
    void reload();
    void setEditing(int row);
    void updateButtons();

    db::Database& db_;
    std::vector<DesignItem> items_;
    int row_ = 0;
    std::vector<ItemScale> scales_;
    int editing_ = -1;  // the row being edited or inserted
    bool filling_ = false;
    QLineEdit* item_;
    QTableWidget* grid_;
};

}  // namespace zelta::appraisal
