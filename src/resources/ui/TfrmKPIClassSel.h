/*
 * Declares the dialog that assigns the KPI given by ecId to a class of tree A or B. The accessors
 * expose the tabs, trees and buttons, while the choosing logic stays private.
 */
#pragma once

#include <QDialog>

#include "db/Database.h"

class QPushButton;
class QTabWidget;

namespace zelta::resources {

class TfrmCCTree;
class TfrmCCTree2;

// "指标分类选择": files one KPI under a class of tree A or B.
class TfrmKPIClassSel : public QDialog {
    Q_OBJECT

  public:
    TfrmKPIClassSel(db::Database& db, qint64 ecId, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    TfrmCCTree* treeA() const { return treeA_; }
    TfrmCCTree2* treeB() const { return treeB_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void updateChoose();
    void ChooseClick();

    db::Database& db_;
    qint64 ecId_;
    QTabWidget* tabs_;
    TfrmCCTree* treeA_;
    TfrmCCTree2* treeB_;
    QPushButton* choose_;
    QPushButton* cancel_;
};

}  // namespace zelta::resources
