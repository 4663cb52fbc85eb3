/*
 * One window class serves both the unit and the employee statistics windows. The unit window takes
 * its subject from the tree; the employee window takes it from a text field filled through
 * pickEmployee(), with eId_ holding the chosen id, where 0 means nobody is chosen yet.
 * dxButton1Click() runs CountUnitResults or CountEmployeeResults and keeps the answer.
 * showResult() fills the grid, the score line in one chart tab and the grade pie in the other.
 */
#include "analysis/ui/CountWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/ui/ChartPanel.h"
#include "analysis/ui/ShowReport.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/ProjectList.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::analysis {

CountWindow::CountWindow(db::Database& db, const Viewer& viewer, Target target, QWidget* parent)
    : QWidget(parent), db_(db), viewer_(viewer), target_(target) {
    const bool unit = target == Target::Unit;
    setWindowTitle(unit ? tr("组织机构考核结果统计分析") : tr("员工考核结果统计分析"));

    projects_ = makeProjectPanel(db, true, this);
    // Each left-hand entry is a widget and its stretch; in the employee window tree_ stays null
    // and is read only on the unit path.
    std::vector<std::pair<QWidget*, int>> left{{projects_.box, 2}};
    if (unit) {
        left.push_back({makeOrgTreeBox(db, viewer, false, tr("组织机构列表"), tree_, this), 3});
    } else {
        left.push_back({makeEmployeeChooser(tr("选择要统计分析的员工"), eName_, pick_, this), 0});
        left.push_back({nullptr, 1});
        connect(pick_, &QToolButton::clicked, this, &CountWindow::SpeedButton4Click);
    }
    run_ = new QPushButton(tr("统 计"), this);
    run_->setDefault(true);
    left.push_back({run_, 0});

    QGroupBox* result = makeResultBox(tr("统计分析结果"), tabs_, report_, this);
    grid_ = makeResultGrid({tr("考核项目"), tr("考核得分"), tr("结果评价")}, tabs_);
    chartTabs_ = new QTabWidget(tabs_);
    line_ = new ChartPanel(chartTabs_);
    pie_ = new ChartPanel(chartTabs_);
    chartTabs_->addTab(line_, tr("得分统计分析"));
    chartTabs_->addTab(pie_, tr("结果评价分析"));
    tabs_->addTab(grid_, tr("表格分析"));
    tabs_->addTab(chartTabs_, tr("图形分析"));
    layOutAnalysisWindow(this, left, result);

    connect(run_, &QPushButton::clicked, this, &CountWindow::dxButton1Click);
    connect(report_, &QPushButton::clicked, this, [this] { ShowReport(*this, db_); });
    widgets::ImeSwitcher::stamp(this);
}

void CountWindow::SpeedButton4Click() {
    // Cancelling the picker keeps the earlier choice and name.
    if (const auto picked = pickEmployee(db_, viewer_, this)) {
        eId_ = picked->eId;
        eName_->setText(picked->name);
    }
}

void CountWindow::dxButton1Click() {
    const QList<qint64> projects = widgets::CheckedProjectIds(projects_.list);
    Answer<ScoreStatistics> answer;
    QString name;
    if (target_ == Target::Unit) {
        const auto node = tree_->currentNode();
        if (!node) return;
        name = node->text;
        // The wait cursor covers only the query and is gone before reportAnswer() runs.
        widgets::WaitCursor wait;
        answer = CountUnitResults(db_, viewer_, node->id, projects);
    } else {
        // eId_ still 0 means no employee was picked, so the window warns instead of running the
        // query.
        if (eId_ == 0) {
            widgets::ShowWarning(tr("请选择要统计分析的员工！"));
            return;
        }
        name = eName_->text();
        widgets::WaitCursor wait;
        answer = CountEmployeeResults(db_, viewer_, eId_, projects);
    }
    // As in the comparison window, a Warning keeps the previous result on screen.
    if (answer.notice == org::Notice::Warning) {
        reportAnswer(answer);
        return;
    }
    result_ = answer.value;
    report_->setEnabled(answer.ok());
    showResult(name);
    reportAnswer(answer);
}

void CountWindow::showResult(const QString& name) {
    const QString n = QString::number(result_.projectCount);
    std::vector<QStringList> rows;
    QStringList labels;
    QList<double> values;
    for (const ProjectScore& r : result_.rows) {
        rows.push_back({r.projectName, twoDecimals(r.score), r.grade});
        labels << r.projectName;
        values << r.score;
    }
    setGridRows(grid_, rows);
    // On screen the unit's titles put the count right after its name.
    const QString prefix = target_ == Target::Unit ? name + n : name + QLatin1Char(' ') + n;
    // The line uses the same project names and order as the grid rows.
    line_->showLine(tr("%1 次考核统计分析图").arg(prefix), tr(" 考核得分"), labels, values);
    QStringList grades;
    QList<double> counts;
    // The pie is built from the grade tally in result_.grades, not by counting the grid rows.
    for (const GradeCount& g : result_.grades) {
        grades << g.grade;
        counts << g.count;
    }
    pie_->showPie(tr("%1 次考核结果评价分布情况").arg(prefix), grades, counts);
}

}  // namespace zelta::analysis
