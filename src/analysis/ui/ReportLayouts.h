#pragma once

#include "analysis/Statistics.h"
#include "analysis/ui/ReportDocument.h"

namespace zelta::analysis {

// The six printed reports of the statistics windows. Each keeps its fixed title and headings;
// fill() sets the run-time labels, the rows and the charts from a window's result.

// "机构考核结果对比分析": unit name and the average over {n} projects; a bar chart.
class TQR_frmOgnCompare : public BandedReport {
    Q_OBJECT
  public:
    explicit TQR_frmOgnCompare(QObject* parent = nullptr);
    void fill(const Comparison& result, const QString& node, const QString& companyName);
};

// "员工考核结果对比分析": name, department, post and the average; a bar chart.
class TQR_frmEmpCompare : public BandedReport {
    Q_OBJECT
  public:
    explicit TQR_frmEmpCompare(QObject* parent = nullptr);
    void fill(const Comparison& result, const QString& node, const QString& companyName);
};

// "机构考核结果统计分析": project, score and grade of one unit; a line and a pie chart.
class TQR_frmOgnCount : public BandedReport {
    Q_OBJECT
  public:
    explicit TQR_frmOgnCount(QObject* parent = nullptr);
    void fill(const ScoreStatistics& result, const QString& node, const QString& companyName);
};

// "员工考核结果统计分析": the same for one employee.
class TQR_frmEmpCount : public BandedReport {
    Q_OBJECT
  public:
    explicit TQR_frmEmpCount(QObject* parent = nullptr);
    void fill(const ScoreStatistics& result, const QString& employee, const QString& companyName);
};

// "机构考核结果评价分布情况": each unit's score (two decimals) and grade; a pie chart.
class TQR_frmOgnCase : public BandedReport {
    Q_OBJECT
  public:
    explicit TQR_frmOgnCase(QObject* parent = nullptr);
    void fill(const Distribution& result, const QString& node, const QString& project,
              const QString& companyName);
};

// "员工考核结果评价分布情况": each employee's score as stored and grade; a pie chart.
class TQR_frmEmpCase : public BandedReport {
    Q_OBJECT
  public:
    explicit TQR_frmEmpCase(QObject* parent = nullptr);
    void fill(const Distribution& result, const QString& node, const QString& project,
              const QString& companyName);
};

}  // namespace zelta::analysis
