/*
 * Loads result forms for the analysis windows behind an AnalysisScope check. Unit and employee
 * results go through loadObject, which either refuses with a warning notice or reads one row from
 * a view by project and appraisee; a table result is read with its items only when the appraisee
 * of the table's object is allowed, and comes back empty otherwise.
 */
#include "analysis/ResultDetail.h"

namespace zelta::analysis {

namespace {

// The two object views; the statement names one of them, never text from elsewhere.
enum class ObjectView { Unit, Employee };

Answer<std::optional<db::Row>> loadObject(db::Database& db, bool allowed, ObjectView side,
                                          qint64 eifId, qint64 accept) {
    // The view name comes from the enum, so %1 only ever receives one of two fixed names.
    const QString view =
        side == ObjectView::Unit ? QStringLiteral("V_DptObject") : QStringLiteral("V_EmpObject");
    Answer<std::optional<db::Row>> a;
    // On refusal the value stays unset and only the warning notice and message are filled.
    if (!allowed) {
        a.notice = org::Notice::Warning;
        a.message = AnalysisScope::refusal();
        return a;
    }
    a.value =
        db.selectOne(QStringLiteral("select * from %1 where EIF_ID=? and EO_Accept=?").arg(view),
                     {eifId, accept});
    return a;
}

}  // namespace

Answer<std::optional<db::Row>> LoadUnitResult(db::Database& db, const Viewer& viewer, qint64 eifId,
                                              qint64 stId) {
    const auto node = ReadOrgNode(db, stId);
    // An unknown stId is not refused here; the view is still queried with it.
    const bool allowed = !node || AnalysisScope(db, viewer).allowsNode(*node);
    // An allowed node that exists but is not a unit, such as the root or a post, gets an info
    // notice without any query.
    if (allowed && node && node->idClass != org::UnitNode) {
        // The root (or a post) has no result of its own: say so instead of an empty form.
        Answer<std::optional<db::Row>> a;
        a.notice = org::Notice::Info;
        a.message = org::chooseUnitMessage();
        return a;
    }
    return loadObject(db, allowed, ObjectView::Unit, eifId, stId);
}

Answer<std::optional<db::Row>> LoadEmployeeResult(db::Database& db, const Viewer& viewer,
                                                  qint64 eifId, qint64 eId) {
    const bool allowed = AnalysisScope(db, viewer).allowsEmployee(eId);
    return loadObject(db, allowed, ObjectView::Employee, eifId, eId);
}

std::vector<ObjectTable> ListObjectTables(db::Database& db, qint64 eoId) {
    std::vector<ObjectTable> out;
    for (const db::Row& r :
         db.select(QStringLiteral(
                       "select ET_ID,ET_Name,ET_Power from ExamTable where EO_ID=? order by ET_ID"),
                   {eoId}))
        out.push_back({r.id(QStringLiteral("ET_ID")), r.text(QStringLiteral("ET_Name")),
                       r.integer(QStringLiteral("ET_Power"))});
    return out;
}

TableResult LoadTableResult(db::Database& db, const Viewer& viewer, qint64 etId) {
    TableResult t;
    const auto owner = db.selectOne(
        QStringLiteral("select ExamObject.EO_Class,ExamObject.EO_Accept from ExamTable inner join "
                       "ExamObject on ExamObject.EO_ID=ExamTable.EO_ID where ExamTable.ET_ID=?"),
        {etId});
    // A missing table and an appraisee outside the scope both return the same empty result.
    if (!owner || !AnalysisScope(db, viewer)
                       .allowsAppraisee(owner->integer(QStringLiteral("EO_Class")),
                                        owner->id(QStringLiteral("EO_Accept"))))
        return t;
    t.table = db.selectOne(QStringLiteral("select * from ExamTable where ET_ID=?"), {etId});
    if (!t.table) return t;
    // Items are selected by the ET_ID of the row just read, in ED_ID order.
    t.items = db.select(QStringLiteral("select * from ExamData where ET_ID=? order by ED_ID"),
                        {t.table->id(QStringLiteral("ET_ID"))});
    return t;
}

}  // namespace zelta::analysis
