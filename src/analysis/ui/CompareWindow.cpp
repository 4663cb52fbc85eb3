/*
 * Builds either comparison window from the shared analysis parts and runs a comparison when "对 比"
 * is clicked. dxButton1Click() reads the chosen tree node, the ticked projects and the order, then
 * calls the unit or the employee average query under a wait cursor. It keeps the answer in result_
 * and passes it to showResult(), which fills the grid and the bar chart. The report button follows
 * the last accepted answer, and ShowReport receives the whole window.
 */
#include "analysis/ui/CompareWindow.h"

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
#include "widgets/ProjectList.h"
#include "widgets/WaitCursor.h"

namespace zelta::analysis {

CompareWindow::CompareWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent)
    : QWidget(parent), db_(db), viewer_(viewer), target_(target) {
    // This flag picks the titles and grid columns, and it is passed negated to makeOrgTreeBox, so
    // the tree gets true only in the employee window.
    const bool units = target == Target::Units;
    setWindowTitle(units ? tr("组织机构考核结果对比分析") : tr("员工考核结果对比分析"));

    projects_ = makeProjectPanel(db, true, this);
    QGroupBox* treeBox = makeOrgTreeBox(
        db, viewer, !units, units ? tr("组织机构列表") : tr("组织机构/岗位列表"), tree_, this);
    QGroupBox* orderBox = makeOrderBox(order_, this);
    run_ = new QPushButton(tr("对 比"), this);
    run_->setDefault(true);

    QGroupBox* result = makeResultBox(tr("对比分析结果"), tabs_, report_, this);
    // The "0" in the last header is a placeholder; showResult() replaces it with the real project
    // count.
    grid_ = units ? makeResultGrid({tr("组织结构名称"), tr("0 次考核平均得分")}, tabs_)
                  : makeResultGrid(
                        {tr("员工姓名"), tr("所在部门"), tr("所在岗位"), tr("0 次考核平均得分")},
                        tabs_);
    chart_ = new ChartPanel(tabs_);
    tabs_->addTab(grid_, tr("表格对比"));
    tabs_->addTab(chart_, tr("图形对比"));
    layOutAnalysisWindow(this, {{projects_.box, 2}, {treeBox, 3}, {orderBox, 0}, {run_, 0}},
                         result);

    connect(run_, &QPushButton::clicked, this, &CompareWindow::dxButton1Click);
    connect(report_, &QPushButton::clicked, this, [this] { ShowReport(*this, db_); });
    widgets::ImeSwitcher::stamp(this);
}

void CompareWindow::dxButton1Click() {
    const auto node = tree_->currentNode();
    // With no node selected, the click does nothing and shows no message.
    if (!node) return;
    const QList<qint64> projects = widgets::CheckedProjectIds(projects_.list);
    Answer<Comparison> answer;
    {
        widgets::WaitCursor wait;
        answer = target_ == Target::Units
                     ? CompareUnitAverages(db_, viewer_, node->id, projects, orderOf(order_))
                     : CompareEmployeeAverages(db_, viewer_, node->id, projects, orderOf(order_));
    }
    // A Warning answer leaves result_, the grid and the chart as they were; any other notice
    // replaces them.
    if (answer.notice == org::Notice::Warning) {
        reportAnswer(answer);  // refused: the previous result stays
        return;
    }
    result_ = answer.value;
    report_->setEnabled(answer.ok());
    // The new result is drawn before reportAnswer() reports the notice.
    showResult(node->text);
    reportAnswer(answer);
}

void CompareWindow::showResult(const QString& nodeName) {
    const QString n = QString::number(result_.projectCount);
    const QString avgTitle = tr("%1 次考核平均得分").arg(n);
    const bool units = target_ == Target::Units;
    std::vector<QStringList> rows;
    QStringList labels;
    QList<double> values;
    for (const AverageRow& r : result_.rows) {
        if (units)
            rows.push_back({r.name, twoDecimals(r.average)});
        else
            rows.push_back({r.name, r.dpt, r.post, twoDecimals(r.average)});
        labels << r.name;
        values << r.average;
    }
    // The last column is located through columnCount(), so this works for both the 2-column and
    // 4-column grids; for example, a projectCount of 3 gives "3 次考核平均得分".
    grid_->setHorizontalHeaderItem(grid_->columnCount() - 1, new QTableWidgetItem(avgTitle));
    setGridRows(grid_, rows);
    const QString title = units ? tr("%1 %2 次考核对比分析图").arg(nodeName, n)
                                : tr("%1 员工 %2 次考核对比分析图").arg(nodeName, n);
    chart_->showBars(title, avgTitle, labels, values);
}

}  // namespace zelta::analysis
