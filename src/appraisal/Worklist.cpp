/*
 * Builds a user's worklist for the current project. LoadWorklist finds the current project and
 * records its name and the days left to its end. For a positive user id it then fills the three
 * lists with two queries: tablesWaiting finds tables that wait for the user as self or main
 * evaluator, and objectsWaiting finds the objects whose final correction he still owes. Both
 * queries name the object through the shared kObjectName expression and return rows in id order.
 * Worklist::of and FilterWorklist read only the loaded lists and never touch the database.
 */
#include "appraisal/Worklist.h"

#include "appraisal/ScoreHistory.h"

namespace zelta::appraisal {

using db::Database;
using db::Row;

namespace {

// The object's name: the employee's for an employee object, the unit's for a unit object.
const char* const kObjectName =
    "case when o.EO_Class=1 then (select E_Name from V_EmpDirectory where E_ID=o.EO_Accept) "
    "else (select O_Name from Organize where ST_ID=o.EO_Accept) end";

// One query serves both kinds; only the condition differs. A self evaluation waits while both
// ET_SelfFlag and ET_AdminFlag are 0, so a table whose admin flag is already set leaves the list
// even if its self evaluation was never submitted.
std::vector<WorkItem> tablesWaiting(Database& db, WorkKind kind, qint64 eifId, qint64 userId) {
    const QString filter = kind == WorkKind::SelfEvaluation
                               ? QStringLiteral(
                                     "t.ET_AcceptMan=? and t.ET_SelfFlag=0 and "
                                     "t.ET_AdminFlag=0")
                               : QStringLiteral("t.ET_AdminMan=? and t.ET_AdminFlag=0");
    // The placeholders bind in text order: eifId for o.EIF_ID, then userId for the ET_AcceptMan or
    // ET_AdminMan test in the filter.
    const db::Rows rows = db.select(
        QStringLiteral("select t.ET_ID,t.EO_ID,t.ET_Name,%1 as ObjName from ExamTable t "
                       "inner join ExamObject o on o.EO_ID=t.EO_ID where o.EIF_ID=? and %2 "
                       "order by t.ET_ID")
            .arg(QLatin1String(kObjectName), filter),
        {eifId, userId});
    std::vector<WorkItem> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({kind, r.id(QStringLiteral("ET_ID")), r.id(QStringLiteral("EO_ID")),
                       r.text(QStringLiteral("ET_Name")), r.text(QStringLiteral("ObjName"))});
    return out;
}

// An object waits when EO_EndFlag is nonzero and no final-correction row for EO_Sum has an SH_ID
// above the newest audit row's, so SH_ID serves as the order of writing. Example: audits at 40 and
// 55 and a correction at 50 leave it waiting (50 ≤ 55); a correction at 60 clears it. With no
// audit, coalesce gives 0 and any correction counts.
std::vector<WorkItem> objectsWaiting(Database& db, qint64 eifId, qint64 userId) {
    // Corrected means: a submitted final score newer than the last audit of its tables.
    const db::Rows rows = db.select(
        QStringLiteral(
            "select o.EO_ID,%1 as ObjName from ExamObject o where o.EIF_ID=? and "
            "o.EO_AdminMan=? and o.EO_EndFlag<>0 and not exists (select 1 from ScoreHistory s "
            "where s.EO_ID=o.EO_ID and s.SH_Kind=? and s.SH_Field='EO_Sum' and s.SH_ID > "
            "coalesce((select max(a.SH_ID) from ScoreHistory a where a.EO_ID=o.EO_ID and "
            "a.SH_Kind=?),0)) order by o.EO_ID")
            .arg(QLatin1String(kObjectName)),
        {eifId, userId, static_cast<int>(ScoreChangeKind::FinalCorrection),
         static_cast<int>(ScoreChangeKind::Audit)});
    std::vector<WorkItem> out;
    out.reserve(rows.size());
    // A final correction concerns the whole object, so its item has etId 0 and an empty table
    // name.
    for (const Row& r : rows)
        out.push_back({WorkKind::FinalCorrection,
                       0,
                       r.id(QStringLiteral("EO_ID")),
                       {},
                       r.text(QStringLiteral("ObjName"))});
    return out;
}

}  // namespace

// FinalCorrection breaks out of the switch to the single return after it, so every path returns a
// list, including an out-of-range kind.
const std::vector<WorkItem>& Worklist::of(WorkKind kind) const {
    switch (kind) {
        case WorkKind::SelfEvaluation:
            return selfTables;
        case WorkKind::MainEvaluation:
            return mainTables;
        case WorkKind::FinalCorrection:
            break;
    }
    return corrections;
}

// The outer loop's fixed order makes the result self evaluations first, then main evaluations,
// then corrections. A given kind skips the other two, and a text that is blank after trimming
// keeps every line.
std::vector<WorkItem> FilterWorklist(const Worklist& list, std::optional<WorkKind> kind,
                                     const QString& text) {
    const QString needle = text.trimmed();
    std::vector<WorkItem> out;
    for (WorkKind k : {WorkKind::SelfEvaluation, WorkKind::MainEvaluation, WorkKind::FinalCorrection}) {
        if (kind && *kind != k) continue;
        for (const WorkItem& w : list.of(k))
            if (needle.isEmpty() || w.tableName.contains(needle, Qt::CaseInsensitive) ||
                w.objectName.contains(needle, Qt::CaseInsensitive))
                out.push_back(w);
    }
    return out;
}

// The current project is the lowest EIF_ID among rows with EIF_NowFlag=1 that are not deleted.
// With none, the worklist is returned with hasProject false and empty lists.
Worklist LoadWorklist(Database& db, qint64 userId, const QDate& today) {
    Worklist w;
    const auto project = db.selectOne(
        QStringLiteral("select EIF_ID,EIF_Name,EIF_EndTime from ExamItemFlow where EIF_NowFlag=1 "
                       "and EIF_IsDel=0 order by EIF_ID"));
    if (!project) return w;
    w.hasProject = true;
    w.projectName = project->text(QStringLiteral("EIF_Name"));
    w.endDate = project->date(QStringLiteral("EIF_EndTime"));
    // daysLeft stays 0 when the end date is invalid. An end date three days before today gives -3.
    if (w.endDate.isValid()) w.daysLeft = static_cast<int>(today.daysTo(w.endDate));
    // Without a positive user id only the project fields are filled.
    if (userId <= 0) return w;
    const qint64 eifId = project->id(QStringLiteral("EIF_ID"));
    w.selfTables = tablesWaiting(db, WorkKind::SelfEvaluation, eifId, userId);
    w.mainTables = tablesWaiting(db, WorkKind::MainEvaluation, eifId, userId);
    w.corrections = objectsWaiting(db, eifId, userId);
    return w;
}

}  // namespace zelta::appraisal
