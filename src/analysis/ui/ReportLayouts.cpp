/*
 * Fills ReportData for the six statistics reports. Each constructor fixes the title and the column
 * headings and widths, and each set of widths sums to the 180 mm content width. fill() hands the
 * window's result to one of three helpers, which clear the old rows and charts through start(),
 * set the subtitle, and build the table rows and the chart data from the same result rows. Compare
 * reports get a bar chart of averages, count reports a line of scores plus a pie of grades, and
 * case reports a grade pie only.
 */
#include "analysis/ui/ReportLayouts.h"

#include "analysis/ui/AnalysisParts.h"

namespace zelta::analysis {

namespace {

// Clears the rows and charts so a second fill replaces the content rather than adding to it; the
// constructor's title and columns are kept, and the print time is taken at fill.
void start(ReportData& d, const QString& companyName) {
    d.companyName = companyName;
    d.printedAt = QDateTime::currentDateTime();
    d.rows.clear();
    d.charts.clear();
}

// Makes one slice per grade, labelled with the grade and sized by its count; paintPie later turns
// the counts into percentages.
ReportChart pieOf(const std::vector<GradeCount>& grades, const QString& title) {
    ReportChart pie{ReportChart::Kind::Pie, title, {}, {}, {}};
    for (const GradeCount& g : grades) {
        pie.labels << g.grade;
        pie.values << g.count;
    }
    return pie;
}

void fillCompare(ReportData& d, const Comparison& result, bool employees, const QString& node,
                 const QString& companyName) {
    start(d, companyName);
    const QString n = QString::number(result.projectCount);
    const QString avg = QObject::tr("%1 次考核均分").arg(n);  // QRLabel4
    // The last heading is rewritten on each fill with the project count, so 3 projects give "3
    // 次考核均分"; both compare constructors set this column.
    d.columns.back().heading = avg;
    d.subtitle = employees ? QObject::tr("%1 员工 %2 次考核对比分析表").arg(node, n)
                           : QObject::tr("%1 %2 次考核对比分析表").arg(node, n);
    ReportChart bars{ReportChart::Kind::Bars,
                     employees ? QObject::tr("%1 员工 %2 次考核对比分析图").arg(node, n)
                               : QObject::tr("%1 %2 次考核对比分析图").arg(node, n),
                     QObject::tr("多次考核均分"),
                     {},
                     {}};
    for (const AverageRow& r : result.rows) {
        // Employee rows carry name, department, post and average, and unit rows name and average,
        // matching the four and two columns their constructors set. The table shows the average
        // with two decimals, while the chart gets the raw value.
        d.rows.push_back(employees ? QStringList{r.name, r.dpt, r.post, twoDecimals(r.average)}
                                   : QStringList{r.name, twoDecimals(r.average)});
        bars.labels << r.name;
        bars.values << r.average;
    }
    d.charts << bars;
}

void fillCount(ReportData& d, const ScoreStatistics& result, const QString& who,
               const QString& companyName) {
    start(d, companyName);
    const QString n = QString::number(result.projectCount);
    d.subtitle = QObject::tr("%1 %2 次考核结果统计分析表").arg(who, n);
    ReportChart line{ReportChart::Kind::Line,
                     QObject::tr("%1 %2 次考核结果统计分析图").arg(who, n),
                     QObject::tr("考核得分"),
                     {},
                     {}};
    for (const ProjectScore& r : result.rows) {
        // Each project adds a table row and a point on the line at the same index, so the labels
        // and values stay aligned.
        d.rows.push_back({r.projectName, twoDecimals(r.score), r.grade});
        line.labels << r.projectName;
        line.values << r.score;
    }
    // There are two charts, the score line and then the grade pie; paginate places them after the
    // rows in this order.
    d.charts << line
             << pieOf(result.grades, QObject::tr("%1 %2 次考核结果评价分布情况").arg(who, n));
}

void fillCase(ReportData& d, const Distribution& result, bool employees, const QString& node,
              const QString& project, const QString& companyName) {
    start(d, companyName);
    d.subtitle = employees ? QObject::tr("%1 员工 %2 结果统计表").arg(node, project)
                           : QObject::tr("%1 %2 结果统计表").arg(node, project);
    // Employee scores go through plainNumber and unit scores through twoDecimals, filling the five
    // or three columns that the constructors set.
    for (const MemberResult& r : result.rows)
        d.rows.push_back(employees
                             ? QStringList{r.name, r.dpt, r.post, plainNumber(r.score), r.grade}
                             : QStringList{r.name, twoDecimals(r.score), r.grade});
    d.charts << pieOf(result.grades,
                      employees ? QObject::tr("%1 员工 %2 结果评价分布图").arg(node, project)
                                : QObject::tr("%1 %2 结果评价分布图").arg(node, project));
}

// Shared by both count reports: 80 + 50 + 50 = 180 mm.
QList<ReportColumn> countColumns() {
    return {{QObject::tr("考核项目"), 80},
            {QObject::tr("考核得分"), 50},
            {QObject::tr("结果评价"), 50}};
}

}  // namespace

TQR_frmOgnCompare::TQR_frmOgnCompare(QObject* parent) : BandedReport(parent) {
    data_.title = tr("机构考核结果对比分析");
    // 110 + 70 = 180 mm; fill replaces the second heading with the project count.
    data_.columns = {{tr("机构名称"), 110}, {tr("次考核均分"), 70}};
}
void TQR_frmOgnCompare::fill(const Comparison& result, const QString& node,
                             const QString& companyName) {
    fillCompare(data_, result, false, node, companyName);
}

TQR_frmEmpCompare::TQR_frmEmpCompare(QObject* parent) : BandedReport(parent) {
    data_.title = tr("员工考核结果对比分析");
    // 40 + 50 + 50 + 40 = 180 mm; fill replaces the last heading with the project count.
    data_.columns = {
        {tr("员工姓名"), 40}, {tr("所在部门"), 50}, {tr("所在岗位"), 50}, {tr("次考核均分"), 40}};
}
void TQR_frmEmpCompare::fill(const Comparison& result, const QString& node,
                             const QString& companyName) {
    fillCompare(data_, result, true, node, companyName);
}

TQR_frmOgnCount::TQR_frmOgnCount(QObject* parent) : BandedReport(parent) {
    data_.title = tr("机构考核结果统计分析");
    data_.columns = countColumns();
}
void TQR_frmOgnCount::fill(const ScoreStatistics& result, const QString& node,
                           const QString& companyName) {
    fillCount(data_, result, node, companyName);
}

TQR_frmEmpCount::TQR_frmEmpCount(QObject* parent) : BandedReport(parent) {
    data_.title = tr("员工考核结果统计分析");
    data_.columns = countColumns();
}
void TQR_frmEmpCount::fill(const ScoreStatistics& result, const QString& employee,
                           const QString& companyName) {
    fillCount(data_, result, employee, companyName);
}

TQR_frmOgnCase::TQR_frmOgnCase(QObject* parent) : BandedReport(parent) {
    data_.title = tr("机构考核结果评价分布情况");
    data_.columns = {{tr("机构名称"), 90}, {tr("考核得分"), 45}, {tr("结果评价"), 45}};
}
void TQR_frmOgnCase::fill(const Distribution& result, const QString& node, const QString& project,
                          const QString& companyName) {
    fillCase(data_, result, false, node, project, companyName);
}

TQR_frmEmpCase::TQR_frmEmpCase(QObject* parent) : BandedReport(parent) {
    data_.title = tr("员工考核结果评价分布情况");
    // 35 + 45 + 40 + 30 + 30 = 180 mm.
    data_.columns = {{tr("员工姓名"), 35},
                     {tr("所在部门"), 45},
                     {tr("所在岗位"), 40},
                     {tr("考核得分"), 30},
                     {tr("结果评价"), 30}};
}
void TQR_frmEmpCase::fill(const Distribution& result, const QString& node, const QString& project,
                          const QString& companyName) {
    fillCase(data_, result, true, node, project, companyName);
}

}  // namespace zelta::analysis
