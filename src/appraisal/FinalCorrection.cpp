/*
 * The final corrector's side of an appraisal object: listing the objects of the current project he
 * corrects, reading one object row for his window, and saving or submitting his correction, veto
 * and texts. Both saves run inside RefusableTransaction and begin with lockForCorrector, which
 * locks the ExamObject row and refuses unless the object is in the current project and the user is
 * its EO_AdminMan. Each save then records the change through RecordFinalCorrection and overwrites
 * the five input columns. Submitting also sets EO_Sum from the row's stored main score.
 */
#include "appraisal/FinalCorrection.h"

#include <QObject>

#include "appraisal/EvaluationTables.h"
#include "appraisal/ScoreHistory.h"

namespace zelta::appraisal {

using db::Database;
using db::Outcome;
using db::Row;

namespace {

// Binds `userId` as the query's only parameter and takes the name from column 0, so every query
// passed here must select the name first and also return EO_ID.
std::vector<CorrectionObjectNode> objectsOf(Database& db, const QString& sql, qint64 userId) {
    std::vector<CorrectionObjectNode> out;
    for (const Row& r : db.select(sql, {userId}))
        out.push_back({r.id(QStringLiteral("EO_ID")), r.valueAt(0).toString()});
    return out;
}

// Locks the object row and checks that `userId` corrects it in the current project.
QString lockForCorrector(Database& db, qint64 eoId, qint64 userId) {
    // The object row is locked before anything is read or written, so a concurrent save, submit or
    // audit of the same object waits for this transaction to finish.
    const auto row = db.selectOne(
        QStringLiteral("select EO_ID,EIF_ID,EO_AdminMan from ExamObject where EO_ID=?") +
            db.forUpdate(),
        {eoId});
    if (!row) return QObject::tr("该考核对象已不存在！");
    // The object counts as current only when its flow row is the live current one (EIF_NowFlag=1,
    // not deleted).
    const int current =
        db.scalar(QStringLiteral("select count(*) from ExamItemFlow where EIF_ID=? and "
                                 "EIF_NowFlag=1 and EIF_IsDel=0"),
                  {row->id(QStringLiteral("EIF_ID"))})
            .toInt();
    if (current == 0) return QObject::tr("该对象不属于当前考核项目，不能修正！");
    // A user id of 0 or less is refused outright, so it can never match an object whose
    // EO_AdminMan is 0.
    if (userId <= 0 || row->id(QStringLiteral("EO_AdminMan")) != userId)
        return QObject::tr("您不是该对象的最终修正者，不能修正！");
    return {};
}

// All five columns are overwritten on every save, so an empty memo or judge clears the stored
// text.
void writeInput(Database& db, qint64 eoId, const CorrectionInput& in) {
    db.exec(
        QStringLiteral("update ExamObject set EO_AdminEdit=?, EO_AdminEditMemo=?, EO_IfOneNo=?, "
                       "EO_OneNoMemo=?, EO_Judge=? where EO_ID=?"),
        {in.adminEdit, in.adminEditMemo, in.ifOneNo, in.oneNoMemo, in.judge, eoId});
}

}  // namespace

CorrectionObjectList ListCorrectionObjects(Database& db, qint64 userId) {
    CorrectionObjectList list;
    // One condition serves the count and both listings; it has a single placeholder, bound to
    // `userId`.
    const QString current = QStringLiteral(
        "EIF_ID in (select EIF_ID from ExamItemFlow where EIF_NowFlag=1 and EIF_IsDel=0) and "
        "EO_AdminMan=?");
    list.any =
        db.scalar(QStringLiteral("select count(EO_ID) from ExamObject where ") + current, {userId})
            .toInt() > 0;
    // When the count is zero, both lists stay empty and the two view queries are skipped.
    if (!list.any) return list;
    // EO_Class 0 rows come from the unit view and EO_Class 1 rows from the employee view, each
    // ordered by EO_ID.
    list.unitObjects =
        objectsOf(db,
                  QStringLiteral("select O_Name,EO_ID from V_DptObject where EO_Class=0 and ") +
                      current + QStringLiteral(" order by EO_ID"),
                  userId);
    list.employeeObjects =
        objectsOf(db,
                  QStringLiteral("select E_Name,EO_ID from V_EmpObject where EO_Class=1 and ") +
                      current + QStringLiteral(" order by EO_ID"),
                  userId);
    return list;
}

std::optional<CorrectionObject> ReadCorrectionObject(Database& db, qint64 eoId) {
    // Returns nullopt when the object row no longer exists.
    const auto r = db.selectOne(QStringLiteral("select * from ExamObject where EO_ID=?"), {eoId});
    if (!r) return std::nullopt;
    CorrectionObject o;
    o.eoId = eoId;
    o.adminMan = r->id(QStringLiteral("EO_AdminMan"));
    o.nowPower = r->integer(QStringLiteral("EO_NowPower"));
    o.selfSum = r->number(QStringLiteral("EO_SelfSum"));
    o.adminSum = r->number(QStringLiteral("EO_AdminSum"));
    o.endFlag = r->flag(QStringLiteral("EO_EndFlag"));
    o.sum = r->number(QStringLiteral("EO_Sum"));
    o.adminEdit = r->number(QStringLiteral("EO_AdminEdit"));
    o.adminEditMemo = r->text(QStringLiteral("EO_AdminEditMemo"));
    o.ifOneNo = r->flag(QStringLiteral("EO_IfOneNo"));
    o.oneNoMemo = r->text(QStringLiteral("EO_OneNoMemo"));
    o.judge = r->text(QStringLiteral("EO_Judge"));
    return o;
}

Outcome SaveModify(Database& db, qint64 eoId, qint64 userId, const CorrectionInput& input) {
    return RefusableTransaction(db, [&]() -> QString {
        // A refusal is returned before any history entry or column is written.
        if (const QString r = lockForCorrector(db, eoId, userId); !r.isEmpty()) return r;
        RecordFinalCorrection(db, eoId, userId, input);
        writeInput(db, eoId, input);
        return {};
    });
}

Outcome SubmitFinalCorrection(Database& db, qint64 eoId, qint64 userId,
                              const CorrectionInput& input) {
    return RefusableTransaction(db, [&]() -> QString {
        if (const QString r = lockForCorrector(db, eoId, userId); !r.isEmpty()) return r;
        // The trailing `true` marks this history entry as a submit, as opposed to a plain save.
        RecordFinalCorrection(db, eoId, userId, input, true);
        writeInput(db, eoId, input);
        // The main score is read under the lock, so an audit finishing meanwhile is counted.
        if (input.ifOneNo)
            db.exec(QStringLiteral("update ExamObject set EO_Sum=0 where EO_ID=?"), {eoId});
        else
            db.exec(QStringLiteral(
                        "update ExamObject set EO_Sum=EO_AdminSum+EO_AdminEdit where EO_ID=?"),
                    {eoId});
        return {};
    });
}

}  // namespace zelta::appraisal
