#pragma once

#include <QWidget>

#include "analysis/Statistics.h"
#include "analysis/ui/AnalysisParts.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QToolButton;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::analysis {

class ChartPanel;

// The two statistics windows: tick projects, pick a unit (units) or an employee (employees),
// "统 计" lists the final score and grade in each project in a grid and a line chart, and
// how often each grade occurred in a pie.
class CountWindow : public QWidget {
    Q_OBJECT

  public:
    enum class Target { Unit, Employee };

    QTreeWidget* projectList() const { return projects_.list; }
    QPushButton* checkAllButton() const { return projects_.checkAll; }
    widgets::PathTreeView* tree() const { return tree_; }  // unit window only
    QLineEdit* employeeEdit() const { return eName_; }     // employee window only
    QToolButton* pickButton() const { return pick_; }      // employee window only
    QPushButton* runButton() const { return run_; }
    QTabWidget* resultTabs() const { return tabs_; }
    QTabWidget* chartTabs() const { return chartTabs_; }
    QTableWidget* grid() const { return grid_; }
    ChartPanel* scoreChart() const { return line_; }
    ChartPanel* gradeChart() const { return pie_; }
    QPushButton* reportButton() const { return report_; }
    const ScoreStatistics& result() const { return result_; }
    qint64 chosenEmployee() const { return eId_; }

    void dxButton1Click();
    void SpeedButton4Click();

  protected:
    CountWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent);

  private:
    void showResult(const QString& name);

    db::Database& db_;
    Viewer viewer_;
    Target target_;
    ProjectPanel projects_;
    widgets::PathTreeView* tree_ = nullptr;
    QLineEdit* eName_ = nullptr;
    QToolButton* pick_ = nullptr;
    qint64 eId_ = 0;
    QPushButton* run_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTabWidget* chartTabs_ = nullptr;
    QTableWidget* grid_ = nullptr;
    ChartPanel* line_ = nullptr;
    ChartPanel* pie_ = nullptr;
    QPushButton* report_ = nullptr;
    ScoreStatistics result_;
};

}  // namespace zelta::analysis
