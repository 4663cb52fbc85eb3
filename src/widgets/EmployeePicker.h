#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::org {
class StaffListModel;
}  // namespace zelta::org

namespace zelta::widgets {

// Who the employee picker hands back.
struct PickedEmployee {
    qint64 eId = 0;
    QString name;
};

// "人员选择": the organization tree under a user's data scope, the active staff of the
// loaded unit or post, and "选 择" for the current person. The table designers and the
// statistics windows pick their employees here. Above the list, a search by name, staff
// number, unit or post lists as one types the people the user's data scope reaches, wherever
// they are placed.
class TfrmEmpSel : public QDialog {
    Q_OBJECT

  public:
    // The tree of the signed-in user's data scope.
    explicit TfrmEmpSel(db::Database& db, QWidget* parent = nullptr);
    // The tree as a user with data scope `dataScope` sees it (3 the whole tree, 2 the user's
    // own unit, anything else nothing).
    TfrmEmpSel(db::Database& db, int dataScope, qint64 userId, QWidget* parent = nullptr);

    PathTreeView* tree() const { return tree_; }
    QTableView* grid() const { return grid_; }
    org::StaffListModel* model() const { return model_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* filterButton() const { return filter_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* countLabel() const { return count_; }

    // Valid after "选 择" (or a double click on a person).
    const std::optional<PickedEmployee>& picked() const { return picked_; }

    void LoadClick();
    void ChooseClick();
    void FilterClick();
    // Lists the people whose name, staff number, unit or post contains `text`.
    void SearchPeople(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void closeList();
    void updateButtons();
    void showPerson(qint64 eId);

    db::Database& db_;
    PathTreeView* tree_;
    org::StaffListModel* model_;
    QTableView* grid_;
    QPushButton* load_;
    QPushButton* choose_;
    QPushButton* filter_;
    QPushButton* cancel_;
    QLineEdit* search_;
    QLabel* count_;
    org::ScopeReach reach_;
    std::optional<PickedEmployee> picked_;
};

// Runs the picker; the person chosen, or nothing when it was left without a choice.
std::optional<PickedEmployee> PickEmployee(db::Database& db, QWidget* parent = nullptr);
std::optional<PickedEmployee> PickEmployee(db::Database& db, int dataScope, qint64 userId,
                                           QWidget* parent = nullptr);

}  // namespace zelta::widgets
