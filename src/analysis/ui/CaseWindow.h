#pragma once

#include <QWidget>

#include "analysis/Statistics.h"
#include "analysis/ui/AnalysisParts.h"

class QButtonGroup;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::analysis {

class ChartPanel;

// The two distribution windows: pick one project and a node, "查 看" lists every child unit
// (units) or every employee under the node (employees) with final score and grade, ordered by
// score, and draws how many received each grade as a pie.
class CaseWindow : public QWidget {
    Q_OBJECT

  public:
    enum class Target { Units, Employees };

    QTreeWidget* projectList() const { return projects_.list; }
    widgets::PathTreeView* tree() const { return tree_; }
    QButtonGroup* orderGroup() const { return order_; }
    QPushButton* runButton() const { return run_; }
    QTabWidget* resultTabs() const { return tabs_; }
    QTableWidget* grid() const { return grid_; }
    ChartPanel* chart() const { return pie_; }
    QPushButton* reportButton() const { return report_; }
    const Distribution& result() const { return result_; }

    void dxButton1Click();

  protected:
    CaseWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent);

  private:
    void showResult(const QString& nodeName, const QString& projectName);

    db::Database& db_;
    Viewer viewer_;
    Target target_;
    ProjectPanel projects_;
    widgets::PathTreeView* tree_ = nullptr;
    QButtonGroup* order_ = nullptr;
    QPushButton* run_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* grid_ = nullptr;
    ChartPanel* pie_ = nullptr;
    QPushButton* report_ = nullptr;
    Distribution result_;
};

}  // namespace zelta::analysis
