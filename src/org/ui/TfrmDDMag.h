#pragma once

#include <QDialog>
#include <vector>

#include "db/Database.h"
#include "org/DataDictionary.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelta::org {

// "数据字典管理": the dictionaries on the left, the values of the chosen one on the right,
// edited one row at a time. A dictionary row naming a table outside the dictionaries is
// shown greyed and never opened.
class TfrmDDMag : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmDDMag(db::Database& db, QWidget* parent = nullptr);

    QTreeWidget* dictionaryList() const { return list_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    // The dictionary table open on the right; empty when none.
    const QString& openTable() const { return table_; }
    bool isEditing() const { return editRow_ >= 0; }

    // Opens the dictionary of list row `index` (as a click on it does).
    void selectDictionary(int index);
    void AddCmdClick();
    void DelCmdClick();
    void SaveCmdClick();
    void CancelCmdClick();
    void reject() override;

  private:
    void ListChange(QTreeWidgetItem* item);
    void GridItemChanged(QTableWidgetItem* item);
    void GridRowChanged(int row, int previousRow);
    void fill(const std::vector<DictionaryEntry>& entries);
    void setEditing(int row, bool isNew);
    void updateButtons();

    db::Database& db_;
    QString table_;
    std::vector<DictionaryEntry> entries_;  // the saved rows, one per grid row
    int editRow_ = -1;
    bool editIsNew_ = false;
    bool filling_ = false;
    QTreeWidget* list_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace zelta::org
