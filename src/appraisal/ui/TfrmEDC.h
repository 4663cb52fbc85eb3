#pragma once

#include <QDialog>
#include <vector>

#include "appraisal/TableDesign.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zelta::appraisal {

// "考核指标达标标度": the scale descriptions of a saved table's items, one item at a time.
// Each save and each deletion is written at once; the item's copy is changed, never its KPI's.
class TfrmEDC : public QDialog {
    Q_OBJECT

  public:
    enum Column { ColName, ColExp, ColumnCount };

    // `items` are the stored items of the open table; `row` the item to start on.
    TfrmEDC(db::Database& db, std::vector<DesignItem> items, int row, QWidget* parent = nullptr);

    int currentRow() const { return row_; }
    bool isEditing() const { return editing_ >= 0; }
    QLineEdit* itemEdit() const { return item_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* firstButton() const { return first_; }
    QPushButton* priorButton() const { return prior_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* lastButton() const { return last_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    const std::vector<ItemScale>& scales() const { return scales_; }

    void AddClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void reject() override;

  private:
    void moveTo(int row);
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

}  // namespace zelta::appraisal
