/*
 * Runs the statistics queries of the analysis windows and packs their rows into Answer values.
 * Each public run goes through guarded, which turns a db::DbError into an error notice. Most runs
 * first pass allowedNode, which reads the node and applies AnalysisScope, refusing with a warning.
 * Each statement is built from fixed fragments: placeholders for the project list, placedCondition
 * or kChildUnits for membership, and direction for the sort. Every data value travels as a bound
 * parameter whose position must match its ? mark. The averageRow, memberResult and gradeCounts
 * builders turn result rows into AverageRow, MemberResult and GradeCount.
 */
#include "analysis/Statistics.h"

#include <QObject>
#include <QStringList>

namespace zelta::analysis {

namespace {

// "(?,?,?)" for n bound values.
QString placeholders(qsizetype n) {
    // For n = 3 this yields "(?,?,?)"; n = 0 would give "()", which callers avoid by returning
    // early on an empty project list.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Appended after the other parameters because the project marks come last in every statement that
// uses them.
db::Params projectParams(const QList<qint64>& projects) {
    db::Params p;
    for (qint64 id : projects) p << id;
    return p;
}

// Only the primary sort key gets " desc"; the EO_Accept tiebreak that follows it in the statements
// stays ascending.
QString direction(SortOrder order) {
    return order == SortOrder::Descending ? QStringLiteral(" desc") : QString();
}

// The employees placed anywhere under a unit (its level's placement column; the root is level
// 0) or on a post. The column name is ours, from a checked level, never text from the data.
QString placedCondition(const OrgNode& node) {
    // A post node binds its own id against ES_Post.
    if (node.idClass == org::PostNode)
        return QStringLiteral("EO_Accept in (select E_ID from EmpSys where ES_Post=?)");
    // A level outside 0..kMaxUnitLevel gives an empty condition, and callers then end the run with
    // no rows and no notice.
    if (node.level < 0 || node.level > org::kMaxUnitLevel) return {};
    // Level 2, for example, gives the column ES_2; the bound value is the node's id.
    return QStringLiteral("EO_Accept in (select E_ID from EmpSys where ES_%1=?)").arg(node.level);
}

// Callers bind the node's path, not its id, to the ST_Parent mark.
const QString kChildUnits =
    QStringLiteral("EO_Accept in (select ST_ID from SysTree where ST_IDClass=1 and ST_Parent=?)");

// Expects rows carrying EO_CMDName and the count alias sum1; a grade counted 0 times, as a null
// grade is by count(), is dropped.
std::vector<GradeCount> gradeCounts(const db::Rows& rows) {
    std::vector<GradeCount> out;
    for (const db::Row& r : rows) {
        const int n = r.integer(QStringLiteral("sum1"));
        if (n > 0) out.push_back({r.text(QStringLiteral("EO_CMDName")), n});
    }
    return out;
}

// Runs `body` and turns a database failure into the run's error message.
template <class T, class Body>
Answer<T> guarded(Body&& body) {
    // notice starts as None, so a body that returns without setting it yields an ok answer.
    Answer<T> answer;
    try {
        body(answer);
    } catch (const db::DbError& e) {
        answer.notice = org::Notice::Error;
        answer.message = statisticsFailed(e.text());
    }
    return answer;
}

template <class T>
void refuse(Answer<T>& answer) {
    answer.notice = org::Notice::Warning;
    answer.message = AnalysisScope::refusal();
}

// The node the run is about, when it exists and the user may look at it; refuses a node
// outside his scope.
template <class T>
std::optional<OrgNode> allowedNode(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                   Answer<T>& answer) {
    // A missing node and a refused node both return nothing, but only the refusal sets a notice,
    // so a vanished node leaves an ok, empty answer.
    const auto node = ReadOrgNode(db, nodeId);
    if (!node) return std::nullopt;  // gone meanwhile: nothing to show
    if (!AnalysisScope(db, viewer).allowsNode(*node)) {
        refuse(answer);
        return std::nullopt;
    }
    return node;
}

// With employee set it reads the E_ columns and Emp_Avg of the V_EmpObject query, otherwise O_Name
// and Ogn_Avg of V_DptObject; these aliases must match the select lists below.
AverageRow averageRow(const db::Row& r, bool employee) {
    AverageRow row;
    row.accept = r.id(QStringLiteral("EO_Accept"));
    if (employee) {
        row.name = r.text(QStringLiteral("E_Name"));
        row.dpt = r.text(QStringLiteral("E_Dpt"));
        row.post = r.text(QStringLiteral("E_Post"));
        row.average = r.number(QStringLiteral("Emp_Avg"));
    } else {
        row.name = r.text(QStringLiteral("O_Name"));
        row.average = r.number(QStringLiteral("Ogn_Avg"));
    }
    return row;
}

// Same split as averageRow, with each appraisee's own EO_Sum and EO_CMDName.
MemberResult memberResult(const db::Row& r, bool employee) {
    MemberResult m;
    m.accept = r.id(QStringLiteral("EO_Accept"));
    if (employee) {
        m.name = r.text(QStringLiteral("E_Name"));
        m.dpt = r.text(QStringLiteral("E_Dpt"));
        m.post = r.text(QStringLiteral("E_Post"));
    } else {
        m.name = r.text(QStringLiteral("O_Name"));
    }
    m.score = r.number(QStringLiteral("EO_Sum"));
    m.grade = r.text(QStringLiteral("EO_CMDName"));
    return m;
}

// The score rows and grade counts of one appraisee (class 0 unit, 1 employee).
ScoreStatistics appraiseeStatistics(db::Database& db, int eoClass, qint64 accept,
                                    const QList<qint64>& projects) {
    ScoreStatistics s;
    // Set before the empty check, so the window can tell "no projects chosen" from "no results".
    s.projectCount = static_cast<int>(projects.size());
    if (projects.isEmpty()) return s;
    const QString in = placeholders(projects.size());
    // Both statements below bind eoClass, accept, then the projects, in that order, so this one
    // list serves both.
    db::Params params{eoClass, accept};
    params += projectParams(projects);
    for (const db::Row& r : db.select(
             QStringLiteral("select ExamItemFlow.EIF_ID,ExamItemFlow.EIF_Name,ExamObject.EO_Sum,"
                            "ExamObject.EO_CMDName from ExamObject inner join ExamItemFlow on "
                            "ExamItemFlow.EIF_ID=ExamObject.EIF_ID where ExamObject.EO_Class=? and "
                            "ExamObject.EO_EndFlag=-1 and ExamObject.EO_Accept=? and "
                            "ExamObject.EIF_ID in %1 order by ExamObject.EIF_ID")
                 .arg(in),
             params)) {
        // Rows arrive ordered by EIF_ID, giving the project order the rows are read in.
        s.rows.push_back({r.id(QStringLiteral("EIF_ID")), r.text(QStringLiteral("EIF_Name")),
                          r.number(QStringLiteral("EO_Sum")),
                          r.text(QStringLiteral("EO_CMDName"))});
    }
    // Same filters as the rows above, so the counts add up to the listed rows that have a grade.
    s.grades = gradeCounts(db.select(
        QStringLiteral("select EO_CMDName,count(EO_CMDName) as sum1 from ExamObject where "
                       "EO_Class=? and EO_EndFlag=-1 and EO_Accept=? and EIF_ID in %1 "
                       "group by EO_CMDName order by EO_CMDName")
            .arg(in),
        params));
    return s;
}

}  // namespace

// The format passes through tr, so a translation can replace the prefix.
QString statisticsFailed(const QString& engineText) {
    return QObject::tr("统计失败：%1").arg(engineText);
}

Answer<Comparison> CompareUnitAverages(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                       const QList<qint64>& projects, SortOrder order) {
    return guarded<Comparison>([&](Answer<Comparison>& a) {
        const auto node = allowedNode(db, viewer, nodeId, a);
        if (!node) return;
        a.value.projectCount = static_cast<int>(projects.size());
        if (projects.isEmpty()) return;
        // The path fills the ST_Parent mark of kChildUnits, then the projects fill the in list.
        db::Params params{node->path};
        params += projectParams(projects);
        // Grouping by EO_Accept gives one row per child unit; min(O_Name) just picks a name from
        // the group, and EO_Accept breaks ties so equal averages keep a fixed order.
        for (const db::Row& r : db.select(
                 QStringLiteral("select EO_Accept,min(O_Name) as O_Name,avg(EO_Sum) as Ogn_Avg "
                                "from V_DptObject where EO_EndFlag=-1 and %1 and EIF_ID in %2 "
                                "group by EO_Accept order by Ogn_Avg%3, EO_Accept")
                     .arg(kChildUnits, placeholders(projects.size()), direction(order)),
                 params))
            a.value.rows.push_back(averageRow(r, false));
    });
}

Answer<Comparison> CompareEmployeeAverages(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                           const QList<qint64>& projects, SortOrder order) {
    return guarded<Comparison>([&](Answer<Comparison>& a) {
        const auto node = allowedNode(db, viewer, nodeId, a);
        if (!node) return;
        a.value.projectCount = static_cast<int>(projects.size());
        // An empty condition, from a node level out of range, ends the run with an ok, empty
        // answer.
        const QString placed = placedCondition(*node);
        if (projects.isEmpty() || placed.isEmpty()) return;
        // The node id fills the placement condition's mark, then the projects follow.
        db::Params params{node->id};
        params += projectParams(projects);
        for (const db::Row& r : db.select(
                 QStringLiteral("select EO_Accept,min(E_Name) as E_Name,min(E_Dpt) as E_Dpt,"
                                "min(E_Post) as E_Post,avg(EO_Sum) as Emp_Avg from V_EmpObject "
                                "where EO_EndFlag=-1 and %1 and EIF_ID in %2 group by EO_Accept "
                                "order by Emp_Avg%3, EO_Accept")
                     .arg(placed, placeholders(projects.size()), direction(order)),
                 params))
            a.value.rows.push_back(averageRow(r, true));
    });
}

Answer<ScoreStatistics> CountUnitResults(db::Database& db, const Viewer& viewer, qint64 unitId,
                                         const QList<qint64>& projects) {
    return guarded<ScoreStatistics>([&](Answer<ScoreStatistics>& a) {
        const auto node = allowedNode(db, viewer, unitId, a);
        if (!node) return;
        a.value.projectCount = static_cast<int>(projects.size());
        // Only a unit has unit objects: the root and posts have nothing to count, which the
        // user is told rather than shown an empty result.
        if (node->idClass != org::UnitNode) {
            a.notice = org::Notice::Info;
            a.message = org::chooseUnitMessage();
            return;
        }
        // Class 0 selects unit objects, with the unit's own id as the appraisee.
        a.value = appraiseeStatistics(db, 0, node->id, projects);
    });
}

Answer<ScoreStatistics> CountEmployeeResults(db::Database& db, const Viewer& viewer, qint64 eId,
                                             const QList<qint64>& projects) {
    return guarded<ScoreStatistics>([&](Answer<ScoreStatistics>& a) {
        // No node is read here: only the scope check on the employee id guards the run.
        if (!AnalysisScope(db, viewer).allowsEmployee(eId)) return refuse(a);
        // Class 1 selects employee objects.
        a.value = appraiseeStatistics(db, 1, eId, projects);
    });
}

Answer<Distribution> UnitResultDistribution(db::Database& db, const Viewer& viewer, qint64 nodeId,
                                            qint64 eifId, SortOrder order) {
    return guarded<Distribution>([&](Answer<Distribution>& a) {
        const auto node = allowedNode(db, viewer, nodeId, a);
        if (!node) return;
        // Shared by both statements: the path for kChildUnits, then the project id.
        const db::Params params{node->path, eifId};
        for (const db::Row& r :
             db.select(QStringLiteral("select EO_Accept,O_Name,EO_Sum,EO_CMDName from V_DptObject "
                                      "where EO_EndFlag=-1 and %1 and EIF_ID=? "
                                      "order by EO_Sum%2, EO_Accept")
                           .arg(kChildUnits, direction(order)),
                       params))
            a.value.rows.push_back(memberResult(r, false));
        // Counted in ExamObject, limited to class 0 and the same child units, so the counts match
        // the rows above.
        a.value.grades = gradeCounts(db.select(
            QStringLiteral("select EO_CMDName,count(EO_CMDName) as sum1 from ExamObject where "
                           "EO_Class=0 and EO_EndFlag=-1 and %1 and EIF_ID=? group by EO_CMDName "
                           "order by EO_CMDName")
                .arg(kChildUnits),
            params));
    });
}

Answer<Distribution> EmployeeResultDistribution(db::Database& db, const Viewer& viewer,
                                                qint64 nodeId, qint64 eifId, SortOrder order) {
    return guarded<Distribution>([&](Answer<Distribution>& a) {
        const auto node = allowedNode(db, viewer, nodeId, a);
        if (!node) return;
        const QString placed = placedCondition(*node);
        if (placed.isEmpty()) return;
        const db::Params params{node->id, eifId};
        for (const db::Row& r :
             db.select(QStringLiteral("select EO_Accept,E_Dpt,E_Post,E_Name,EO_Sum,EO_CMDName from "
                                      "V_EmpObject where EO_EndFlag=-1 and %1 and EIF_ID=? "
                                      "order by EO_Sum%2, EO_Accept")
                           .arg(placed, direction(order)),
                       params))
            a.value.rows.push_back(memberResult(r, true));
        // Counted over V_EmpObject with the same placement condition, so the counts match the
        // listed employees.
        a.value.grades = gradeCounts(db.select(
            QStringLiteral("select EO_CMDName,count(EO_CMDName) as sum1 from V_EmpObject where "
                           "EO_EndFlag=-1 and %1 and EIF_ID=? group by EO_CMDName "
                           "order by EO_CMDName")
                .arg(placed),
            params));
    });
}

}  // namespace zelta::analysis
