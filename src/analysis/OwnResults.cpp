/*
 * Reads an employee's own appraisal objects. One select, limited to EO_Class 1, EO_Accept equal to
 * the given employee and projects not deleted, serves both the list and the single read, and
 * fromRow copies each row's columns into an OwnResult.
 */
#include "analysis/OwnResults.h"


namespace zelta::analysis {

namespace {

// Ends in a where clause, so callers append either "and …" or "order by …".
const QString kSelect = QStringLiteral(
    "select o.EO_ID,o.EIF_ID,f.EIF_Name,f.EIF_BeginTime,f.EIF_EndTime,f.EIF_NowFlag,o.EO_EndFlag,o.EO_SelfSum,"
    "o.EO_AdminSum,o.EO_AdminEdit,o.EO_AdminEditMemo,o.EO_IfOneNo,o.EO_OneNoMemo,o.EO_Sum,o.EO_CMDName,o.EO_Judge "
    "from ExamObject o join ExamItemFlow f on f.EIF_ID=o.EIF_ID "
    "where o.EO_Class=1 and o.EO_Accept=? and f.EIF_IsDel=0");

OwnResult fromRow(const db::Row& r) {
    OwnResult o;
    o.eoId = r.id(QStringLiteral("EO_ID"));
    o.eifId = r.id(QStringLiteral("EIF_ID"));
    o.project = r.text(QStringLiteral("EIF_Name"));
    o.beginTime = r.text(QStringLiteral("EIF_BeginTime"));
    o.endTime = r.text(QStringLiteral("EIF_EndTime"));
    // Only a NowFlag of exactly 1 marks the running project.
    o.current = r.integer(QStringLiteral("EIF_NowFlag")) == 1;
    o.finished = r.flag(QStringLiteral("EO_EndFlag"));
    o.selfSum = r.number(QStringLiteral("EO_SelfSum"));
    o.adminSum = r.number(QStringLiteral("EO_AdminSum"));
    o.adminEdit = r.number(QStringLiteral("EO_AdminEdit"));
    o.adminEditMemo = r.text(QStringLiteral("EO_AdminEditMemo"));
    o.veto = r.flag(QStringLiteral("EO_IfOneNo"));
    o.vetoMemo = r.text(QStringLiteral("EO_OneNoMemo"));
    o.sum = r.number(QStringLiteral("EO_Sum"));
    o.grade = r.text(QStringLiteral("EO_CMDName"));
    o.judge = r.text(QStringLiteral("EO_Judge"));
    return o;
}

}  // namespace

std::vector<OwnResult> ListOwnResults(db::Database& db, qint64 eId) {
    std::vector<OwnResult> out;
    // Newest begin date first; projects starting the same day come by higher EIF_ID first, then
    // objects by ascending EO_ID.
    for (const auto& r : db.select(kSelect + QStringLiteral(" order by f.EIF_BeginTime desc,o.EIF_ID desc,o.EO_ID"), {eId}))
        out.push_back(fromRow(r));
    return out;
}

std::optional<OwnResult> ReadOwnResult(db::Database& db, qint64 eId, qint64 eoId) {
    // The employee id is bound together with EO_ID, so another person's object id finds no row.
    const auto r = db.selectOne(kSelect + QStringLiteral(" and o.EO_ID=?"), {eId, eoId});
    if (!r) return std::nullopt;
    return fromRow(*r);
}

}  // namespace zelta::analysis
