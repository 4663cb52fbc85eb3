/*
 * Shows how one project's results spread over the units or employees under a chosen tree node, as
 * a grid and as a pie of grade counts. The Target given at construction picks the tree (with posts
 * for employees), the grid columns, the run and the score format. A click on the run button reads
 * the selected project and the current node. It then calls UnitResultDistribution or
 * EmployeeResultDistribution and keeps the answer's value in result_, and showResult fills both
 * tabs from it.
 */
#include "analysis/ui/CaseWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/ui/ChartPanel.h"
#include "analysis/ui/ShowReport.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/WaitCursor.h"

namespace zelta::analysis {

CaseWindow::CaseWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent)
    : QWidget(parent), db_(db), viewer_(viewer), target_(target) {
    const bool units = target == Target::Units;
    setWindowTitle(units ? tr("组织机构考核结果分布情况") : tr("员工考核结果评价分布情况"));

    projects_ = makeProjectPanel(db, false, this);
    QGroupBox* treeBox = makeOrgTreeBox(
        db, viewer, !units, units ? tr("组织机构列表") : tr("组织机构/岗位列表"), tree_, this);
    QGroupBox* orderBox = makeOrderBox(order_, this);
    run_ = new QPushButton(tr("查 看"), this);
    run_->setDefault(true);

    QGroupBox* result = makeResultBox(units ? tr("考核结果分布情况") : tr("结果评价分布情况"),
                                      tabs_, report_, this);
    grid_ = units ? makeResultGrid({tr("机构名称"), tr("考核得分"), tr("结果评价")}, tabs_)
                  : makeResultGrid({tr("员工姓名"), tr("所在部门"), tr("所在岗位"), tr("考核得分"),
                                    tr("结果评价")},
                                   tabs_);
    pie_ = new ChartPanel(tabs_);
    tabs_->addTab(grid_, tr("表格查看"));
    tabs_->addTab(pie_, tr("图形查看"));
    layOutAnalysisWindow(this, {{projects_.box, 2}, {treeBox, 3}, {orderBox, 0}, {run_, 0}},
                         result);

    connect(run_, &QPushButton::clicked, this, &CaseWindow::dxButton1Click);
    connect(report_, &QPushButton::clicked, this, [this] { ShowReport(*this, db_); });
    widgets::ImeSwitcher::stamp(this);
}

void CaseWindow::dxButton1Click() {
    const auto project = selectedProject(projects_.list);
    const auto node = tree_->currentNode();
    // Nothing happens without both a selected project and a current tree node.
    if (!project || !node) return;
    Answer<Distribution> answer;
    {
        // The wait cursor ends with this block, before any message box opens.
        widgets::WaitCursor wait;
        answer =
            target_ == Target::Units
                ? UnitResultDistribution(db_, viewer_, node->id, project->first, orderOf(order_))
                : EmployeeResultDistribution(db_, viewer_, node->id, project->first,
                                             orderOf(order_));
    }
    // A refusal keeps the previous result and report state on screen.
    if (answer.notice == org::Notice::Warning) {
        reportAnswer(answer);
        return;
    }
    result_ = answer.value;
    // After an error result_ holds the empty or partial value and the report stays disabled; an
    // Info notice still enables it.
    report_->setEnabled(answer.ok());
    showResult(node->text, project->second);
    reportAnswer(answer);
}

void CaseWindow::showResult(const QString& nodeName, const QString& projectName) {
    const bool units = target_ == Target::Units;
    std::vector<QStringList> rows;
    for (const MemberResult& r : result_.rows) {
        if (units)
            rows.push_back({r.name, twoDecimals(r.score), r.grade});
        else
            rows.push_back({r.name, r.dpt, r.post, plainNumber(r.score), r.grade});
    }
    setGridRows(grid_, rows);
    QStringList grades;
    QList<double> counts;
    // The grade names and counts are passed to the pie as two parallel lists in the same order.
    for (const GradeCount& g : result_.grades) {
        grades << g.grade;
        counts << g.count;
    }
    const QString title = units ? tr("%1 %2 结果评价分布图").arg(nodeName, projectName)
                                : tr("%1 员工 %2 结果评价分布图").arg(nodeName, projectName);
    pie_->showPie(title, grades, counts);
}

}  // namespace zelta::analysis
