#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "analysis/AnalysisScope.h"
#include "db/Database.h"
#include "org/PathTree.h"

namespace zelta::analysis {

// The statistics over finished appraisal results that the comparison, statistics and
// distribution windows show and the printed reports print. Only finished objects
// (EO_EndFlag true) count. The chosen projects travel as bound values of the one statement,
// so runs of several users never share anything.

enum class SortOrder { Ascending, Descending };

// What a run gives a window: its rows, or a message to show instead (a refusal as a warning,
// a database failure as an error, "统计失败：" followed by the engine's text).
template <class T>
struct Answer {
    org::Notice notice = org::Notice::None;
    QString message;
    T value{};

    bool ok() const { return notice == org::Notice::None; }
};

// One appraisee's average final score over the chosen projects. Rows are per appraisee id, so
// two employees of one name stay two rows and a renamed unit stays one, under its current name.
struct AverageRow {
    qint64 accept = 0;  // ST_ID of the unit or E_ID of the employee
    QString name;       // O_Name or E_Name
    QString dpt;        // E_Dpt (employees only)
    QString post;       // E_Post (employees only)
    double average = 0;
};
struct Comparison {
    int projectCount = 0;  // the number of projects chosen
    std::vector<AverageRow> rows;
};

// One appraisee's final score in one project, in project order.
struct ProjectScore {
    qint64 eifId = 0;
    QString projectName;
    double score = 0;
    QString grade;
};
struct GradeCount {
    QString grade;
    int count = 0;
};
struct ScoreStatistics {
    int projectCount = 0;
    std::vector<ProjectScore> rows;
    std::vector<GradeCount> grades;
};

// Every member's final score and grade in one project, ordered by score.
struct MemberResult {
    qint64 accept = 0;
    QString name;
    QString dpt;
    QString post;
    double score = 0;
    QString grade;
};
struct Distribution {
    std::vector<MemberResult> rows;
    std::vector<GradeCount> grades;
};

// Average of each child unit of the node (the top-level units for the root).
Answer<Comparison> CompareUnitAverages(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                       const QList<qint64>& projects, SortOrder order);
// Average of each employee placed anywhere under a unit (or the root), or on a post.
Answer<Comparison> CompareEmployeeAverages(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                           const QList<qint64>& projects, SortOrder order);
// One unit's score and grade per project, and how often each grade occurred.
Answer<ScoreStatistics> CountUnitResults(db::Database& db, const Viewer& viewer, qint64 unitId,
                                         const QList<qint64>& projects);
// The same for one employee.
Answer<ScoreStatistics> CountEmployeeResults(db::Database& db, const Viewer& viewer, qint64 eId,
                                             const QList<qint64>& projects);
// The child units of the node in one project.
Answer<Distribution> UnitResultDistribution(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                            qint64 eifId, SortOrder order);
// The employees placed under a unit (or the root), or on a post, in one project.
Answer<Distribution> EmployeeResultDistribution(db::Database& db, const Viewer& viewer,
                                                qint64 nodeId, qint64 eifId, SortOrder order);

// The failure text of a run: "统计失败：" and the engine's message.
QString statisticsFailed(const QString& engineText);

}  // namespace zelta::analysis
