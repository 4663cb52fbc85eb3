#pragma once

#include <QDialog>
#include <vector>

#include "db/Database.h"
#include "resources/KpiLibrary.h"

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace zelta::resources {

class ClassTreeView;
class TfrmCCTree;
class TfrmCCTree2;

// "指标查找": finds KPIs by class of tree A or B (under the user's data scope) or by a keyword
// in the name (over the whole library), and hands the ticked ones to the designer.
class TfrmKPISel : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmKPISel(db::Database& db, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    TfrmCCTree* treeA() const { return treeA_; }
    TfrmCCTree2* treeB() const { return treeB_; }
    QLineEdit* keywordEdit() const { return keyword_; }
    QPushButton* findButton() const { return find_; }
    QTableView* list() const { return list_; }
    QStandardItemModel* model() const { return model_; }
    QPushButton* okButton() const { return ok_; }

    void setChecked(int row, bool checked);
    // The ticked KPIs, in list order.
    std::vector<Kpi> checkedKpis() const;

  private:
    void fill(const std::vector<Kpi>& kpis);
    void TreeChange(ClassTreeView* tree);
    void FindClick();

    db::Database& db_;
    QTabWidget* tabs_;
    TfrmCCTree* treeA_;
    TfrmCCTree2* treeB_;
    QLineEdit* keyword_;
    QPushButton* find_;
    QStandardItemModel* model_;
    QTableView* list_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::vector<Kpi> kpis_;
};

}  // namespace zelta::resources
