#pragma once

#include <QWidget>

#include "analysis/Statistics.h"
#include "analysis/ui/AnalysisParts.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::analysis {

class ChartPanel;

// The two comparison windows: tick projects, pick a node, "对 比" lists the average final
// score of each child unit (units) or of each employee under the node (employees) in a grid
// and a bar chart.
class CompareWindow : public QWidget {
    Q_OBJECT

  public:
    enum class Target { Units, Employees };

    QTreeWidget* projectList() const { return projects_.list; }
    QPushButton* checkAllButton() const { return projects_.checkAll; }
    QPushButton* uncheckAllButton() const { return projects_.uncheckAll; }
    widgets::PathTreeView* tree() const { return tree_; }
    QButtonGroup* orderGroup() const { return order_; }
    QPushButton* runButton() const { return run_; }
    QTabWidget* resultTabs() const { return tabs_; }
    QTableWidget* grid() const { return grid_; }
    ChartPanel* chart() const { return chart_; }
    QPushButton* reportButton() const { return report_; }
    const Comparison& result() const { return result_; }

    void dxButton1Click();

  protected:
    CompareWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent);

  private:
    void showResult(const QString& nodeName);

    db::Database& db_;
    Viewer viewer_;
    Target target_;
    ProjectPanel projects_;
    widgets::PathTreeView* tree_ = nullptr;
    QButtonGroup* order_ = nullptr;
    QPushButton* run_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* grid_ = nullptr;
    ChartPanel* chart_ = nullptr;
    QPushButton* report_ = nullptr;
    Comparison result_;
};

}  // namespace zelta::analysis
