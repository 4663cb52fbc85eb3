#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "analysis/AnalysisScope.h"
#include "analysis/Statistics.h"
#include "db/Database.h"
#include "widgets/EmployeePicker.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QWidget;

namespace zelta::widgets {
class PathTreeView;
}  // namespace zelta::widgets

namespace zelta::analysis {

// Pieces the analysis windows share.

// The logged-in user as the analysis operations know him.
Viewer currentViewer();

// The project list "考核项目列表" with its columns "考核项目名称", "起始时间", "结束时间"
// (the id hidden), filled with the finished projects. `ticks`: tick boxes and the two
// buttons that tick and clear them all; without: one project is chosen by selecting it.
struct ProjectPanel {
    QGroupBox* box = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* checkAll = nullptr;    // SpeedButton1
    QPushButton* uncheckAll = nullptr;  // SpeedButton2
};
ProjectPanel makeProjectPanel(db::Database& db, bool ticks, QWidget* parent);
// The selected project of a list without ticks: id and name.
std::optional<std::pair<qint64, QString>> selectedProject(const QTreeWidget* list);

// The organization tree of the user's data scope, under `caption`.
QGroupBox* makeOrgTreeBox(db::Database& db, const Viewer& viewer, bool showPosts,
                          const QString& caption, widgets::PathTreeView*& tree, QWidget* parent);

// "选择要..." with the read-only name of the chosen employee and the picker button.
QGroupBox* makeEmployeeChooser(const QString& caption, QLineEdit*& name, QToolButton*& pick,
                               QWidget* parent);

// The result box under `caption`: the tabs, and the "报 表" button below them on the right.
QGroupBox* makeResultBox(const QString& caption, QTabWidget*& tabs, QPushButton*& report,
                         QWidget* parent);

// Lays out an analysis window: the `left` parts stacked top to bottom with their stretch
// factors (a null part is empty stretch), `right` beside them taking the spare width.
void layOutAnalysisWindow(QWidget* window, const std::vector<std::pair<QWidget*, int>>& left,
                          QWidget* right);

// "升序排列" (checked) / "降序排列".
QGroupBox* makeOrderBox(QButtonGroup*& group, QWidget* parent);
SortOrder orderOf(const QButtonGroup* group);

// The "报 表" button, disabled until a run has given a result.
QPushButton* makeReportButton(QWidget* parent);

// A read-only grid with these column titles.
QTableWidget* makeResultGrid(const QStringList& titles, QWidget* parent);
void setGridRows(QTableWidget* grid, const std::vector<QStringList>& rows);

// "0.00"
QString twoDecimals(double v);
// A score as stored: no trailing zeros.
QString plainNumber(double v);

// Shows a refused or failed run's message; true when the run gave its rows.
template <class T>
bool reportAnswer(const Answer<T>& answer);
bool reportNotice(org::Notice notice, const QString& message);

template <class T>
bool reportAnswer(const Answer<T>& answer) {
    return reportNotice(answer.notice, answer.message);
}

// Opens the employee picker "人员选择" limited to the viewer's data scope; nothing when
// cancelled. Tests replace it with setEmployeePicker.
using EmployeePicker =
    std::function<std::optional<widgets::PickedEmployee>(db::Database&, const Viewer&, QWidget*)>;
std::optional<widgets::PickedEmployee> pickEmployee(db::Database& db, const Viewer& viewer,
                                                    QWidget* parent);
void setEmployeePicker(EmployeePicker picker);  // empty: the dialog again

}  // namespace zelta::analysis
