#pragma once

#include <QDialog>
#include <optional>

#include "analysis/ui/AnalysisParts.h"

class QPushButton;
class QTableWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::analysis {

// "人员选择": the organization tree of the user's data scope, the active employees under the
// chosen node, "确 定" and "取 消". A stand-in until the shared employee picker is in place;
// the windows reach it only through pickEmployee().
class EmployeePickerDialog : public QDialog {
    Q_OBJECT

  public:
    EmployeePickerDialog(db::Database& db, const Viewer& viewer, QWidget* parent = nullptr);

    std::optional<PickedEmployee> picked() const { return picked_; }
    widgets::PathTreeView* tree() const { return tree_; }
    QTableWidget* staff() const { return staff_; }
    QPushButton* okButton() const { return ok_; }

  private:
    void EmpTreeChange();
    void OkCmdClick();

    db::Database& db_;
    widgets::PathTreeView* tree_;
    QTableWidget* staff_;
    QPushButton* ok_;
    std::optional<PickedEmployee> picked_;
};

}  // namespace zelta::analysis
