#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "db/Database.h"

class QPushButton;
class QTableView;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::org {
class StaffListModel;
}  // namespace zelta::org

namespace zelta::appraisal {

// Who the employee picker hands back.
struct PickedEmployee {
    qint64 eId = 0;
    QString name;
};

// "人员选择": the organization tree under the user's data scope, the active staff of the
// loaded unit or post, and "选 择" for the current person.
class TfrmEmpSel : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmEmpSel(db::Database& db, QWidget* parent = nullptr);

    widgets::PathTreeView* tree() const { return tree_; }
    QTableView* grid() const { return grid_; }
    org::StaffListModel* model() const { return model_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Valid after "选 择" (or a double click on a person).
    const std::optional<PickedEmployee>& picked() const { return picked_; }

    void LoadClick();
    void ChooseClick();
    void FilterClick();

  private:
    void closeList();
    void updateButtons();

    db::Database& db_;
    widgets::PathTreeView* tree_;
    org::StaffListModel* model_;
    QTableView* grid_;
    QPushButton* load_;
    QPushButton* choose_;
    QPushButton* filter_;
    QPushButton* cancel_;
    std::optional<PickedEmployee> picked_;
};

// Runs the picker; the person chosen, or nothing when it was left without a choice.
std::optional<PickedEmployee> PickEmployee(db::Database& db, QWidget* parent = nullptr);

}  // namespace zelta::appraisal
