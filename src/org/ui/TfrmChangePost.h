#pragma once

#include <QDialog>

#include "db/Database.h"

class QPushButton;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::org {

// "岗位变动": picks the post an employee moves to (mode Move) or is put back on after 待岗
// (mode Reinstate), from the organization tree the user's data scope shows.
class TfrmChangePost : public QDialog {
    Q_OBJECT

  public:
    enum Mode { Move = 0, Reinstate = 1 };

    TfrmChangePost(db::Database& db, Mode mode, qint64 eId, int dataScope, qint64 userId,
                   QWidget* parent = nullptr);

    widgets::PathTreeView* tree() const { return tree_; }
    QPushButton* okButton() const { return ok_; }
    Mode mode() const { return mode_; }

    // Runs the move or the reinstatement on the selected post; closes on success.
    void OKCmdClick();

  private:
    void EmpTreeChange();

    db::Database& db_;
    Mode mode_;
    qint64 eId_;
    widgets::PathTreeView* tree_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace zelta::org
