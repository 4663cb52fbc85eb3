#pragma once

#include <QDialog>
#include <QHash>
#include <optional>

#include "db/Database.h"
#include "org/EmployeeRecord.h"
#include "org/PathTree.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zelta::org {

class PhotoBox;
class StaffListModel;

// "员工信息": one employee of the staff list, with his basic data, his contract and the
// custom fields. It walks through the rows of the staff list; typing into a field starts an
// edit; "保 存" writes it (a new employee with his placement, login and rights).
class TfrmEmpDetail : public QDialog {
    Q_OBJECT

  public:
    enum Mode { AddMode = 0, EditMode = 1 };
    enum class State { Browse, Insert, Edit };

    // `row` is the staff list's current row; `selected` the staff window's selected node
    // and `parentText` the text of its parent (the unit of a post).
    TfrmEmpDetail(db::Database& db, StaffListModel& list, int row, Mode mode,
                  std::optional<TreeNode> selected, const QString& parentText,
                  QWidget* parent = nullptr);

    State state() const { return state_; }
    int currentRow() const { return row_; }
    // The employee shown (id 0 while a new one is being added).
    const EmployeeRecord& record() const { return record_; }
    // The editor of a column (E_Name, E_Birthday, ...); nullptr for columns without one.
    QWidget* editor(const QString& column) const { return editors_.value(column); }
    QLabel* customCaption(int number) const;  // 1..16
    PhotoBox* photoBox() const { return photo_; }
    QTabWidget* pages() const { return pages_; }

    QPushButton* addButton() const { return add_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* exitButton() const { return exit_; }
    QToolButton* firstButton() const { return nav_[0]; }
    QToolButton* priorButton() const { return nav_[1]; }
    QToolButton* nextButton() const { return nav_[2]; }
    QToolButton* lastButton() const { return nav_[3]; }

    void AddCmdClick();
    void SaveCmdClick();
    void CancelCmdClick();
    void moveTo(int row);
    void PhotoDblClick();

    // Closing (退 出, the close box, Escape) while editing asks first.
    void reject() override;

  private:
    void buildBasicPage(QWidget* page);
    void buildContractPage(QWidget* page);
    void buildCustomPage(QWidget* page);
    QWidget* addEditor(const QString& column, QWidget* editor);
    QComboBox* dictionaryCombo(const QString& column, const QString& table, bool freeText);
    void showRecord(const EmployeeRecord& record);
    EmployeeRecord collect() const;
    void loadRow(int row);
    void edited();
    void setState(State s);

    db::Database& db_;
    StaffListModel& list_;
    int row_ = -1;
    std::optional<TreeNode> selected_;
    QString parentText_;
    EmployeeRecord record_;
    State state_ = State::Browse;
    bool filling_ = false;

    QHash<QString, QWidget*> editors_;
    QLabel* captions_[16] = {};
    PhotoBox* photo_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QToolButton* nav_[4] = {};
    QPushButton* add_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* exit_ = nullptr;
};

}  // namespace zelta::org
