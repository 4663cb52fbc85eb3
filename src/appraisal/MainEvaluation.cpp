/*
 * The main evaluator's operations on one table, and the object scores that follow from audits.
 * SaveMain, AuditTable and ReverseAudit each run inside RefusableTransaction. Each first calls
 * LockEvalTable in the Main role, which locks the object row and then the table row and checks the
 * project, the evaluator, the held audit state and the stamp. Each then records history and writes
 * the ExamTable row. Auditing then recomputes the object row through ComputeObjectScores, and
 * reversing clears it through ResetObjectScores. WeighObjectScores holds the pure weighting shared
 * with the checker.
 */
#include "appraisal/MainEvaluation.h"

#include <QObject>

#include "app/Rounding.h"
#include "appraisal/ScoreHistory.h"

namespace zelta::appraisal {

using db::Database;
using db::Outcome;

Outcome SaveMain(Database& db, qint64 etId, qint64 userId, bool heldAudited,
                 const MainChanges& changes, const QString& heldStamp) {
    // An empty change set succeeds without opening a transaction or checking the user's rights.
    if (changes.empty()) return Outcome::success();
    return RefusableTransaction(db, [&]() -> QString {
        const LockedTable locked =
            LockEvalTable(db, etId, EvaluatorRole::Main, userId, heldAudited, heldStamp);
        if (!locked.refusal.isEmpty()) return locked.refusal;
        // Only scores, modify and modifyMemo are frozen by the audit; an opinion or an interview
        // record alone can still be saved on an audited table.
        if (changes.touchesFrozen() && locked.table.adminFlag) return AuditedTableText();
        // WriteScores refuses the whole batch when any single score fails, which rolls back the
        // transaction.
        if (const QString r = WriteScores(db, locked.table, EvaluatorRole::Main, changes.scores);
            !r.isEmpty())
            return r;
        // History is written before the column updates below. A field that is absent from
        // `changes` keeps its stored value.
        RecordTableCorrection(db, locked.table, userId, changes.modify, changes.modifyMemo);
        if (changes.modify)
            db.exec(QStringLiteral("update ExamTable set ET_Modify=? where ET_ID=?"),
                    {*changes.modify, etId});
        if (changes.modifyMemo)
            db.exec(QStringLiteral("update ExamTable set ET_ModifyMemo=? where ET_ID=?"),
                    {*changes.modifyMemo, etId});
        if (changes.adminIdea)
            db.exec(QStringLiteral("update ExamTable set ET_AdminIdea=? where ET_ID=?"),
                    {*changes.adminIdea, etId});
        if (changes.interview)
            db.exec(QStringLiteral("update ExamTable set ET_Interview=? where ET_ID=?"),
                    {*changes.interview, etId});
        return {};
    });
}

Outcome AuditTable(Database& db, qint64 etId, qint64 userId, bool heldAudited, const QString& heldStamp) {
    return RefusableTransaction(db, [&]() -> QString {
        const LockedTable locked =
            LockEvalTable(db, etId, EvaluatorRole::Main, userId, heldAudited, heldStamp);
        if (!locked.refusal.isEmpty()) return locked.refusal;
        // A second audit of the same table is refused rather than recomputed.
        if (locked.table.adminFlag) return QObject::tr("该表已经审核过了！");
        // A missing or out-of-range main score stops the audit with a message that begins with
        // "审核失败！".
        const PointSum sum =
            SumItemPoints(db, locked.table, EvaluatorRole::Main, QObject::tr("审核失败！"));
        if (!sum.refusal.isEmpty()) return sum.refusal;
        // The correction comes from the locked row. For example, item points of 80.5 and ET_Modify
        // of -2 give ET_Sum 78.5.
        RecordAudit(db, locked.table, userId, sum.sum + locked.table.modify);
        db.exec(QStringLiteral(
                    "update ExamTable set ET_AdminSum=?, ET_Sum=?, ET_AdminFlag=? where ET_ID=?"),
                {sum.sum, sum.sum + locked.table.modify, true, etId});
        // This call does nothing unless this audit cleared the object's last waiting table.
        ComputeObjectScores(db, locked.table.eoId);
        return {};
    });
}

Outcome ReverseAudit(Database& db, qint64 etId, qint64 userId, bool heldAudited, const QString& heldStamp) {
    return RefusableTransaction(db, [&]() -> QString {
        const LockedTable locked =
            LockEvalTable(db, etId, EvaluatorRole::Main, userId, heldAudited, heldStamp);
        if (!locked.refusal.isEmpty()) return locked.refusal;
        if (!locked.table.adminFlag) return QObject::tr("该表尚未审核！");
        RecordReverseAudit(db, locked.table, userId);
        // Item scores and texts stay; only the sums, the correction points and the flag are
        // cleared.
        db.exec(QStringLiteral(
                    "update ExamTable set ET_Sum=0, ET_Modify=0, ET_AdminSum=0, ET_AdminFlag=? "
                    "where ET_ID=?"),
                {false, etId});
        // Because a table of the object now waits again, the object's computed scores and finished
        // flag go back to zero.
        ResetObjectScores(db, locked.table.eoId);
        return {};
    });
}

bool AllTablesAudited(Database& db, qint64 eoId) {
    // An object with no tables at all also counts as fully audited.
    return db.scalar(QStringLiteral(
                         "select count(ET_ID) from ExamTable where ET_AdminFlag=0 and EO_ID=?"),
                     {eoId})
               .toInt() == 0;
}

void ComputeObjectScores(Database& db, qint64 eoId) {
    if (!AllTablesAudited(db, eoId)) return;
    const auto object = db.selectOne(
        QStringLiteral("select EO_NowPower,EO_IfOneNo,EO_AdminEdit from ExamObject where EO_ID=?"),
        {eoId});
    if (!object) return;
    const db::Rows tables = db.select(
        QStringLiteral(
            "select ET_Power,ET_SelfSum,ET_Sum from ExamTable where EO_ID=? order by ET_ID"),
        {eoId});
    std::vector<WeightedTable> weighted;
    weighted.reserve(tables.size());
    for (const db::Row& t : tables)
        weighted.push_back({t.integer(QStringLiteral("ET_Power")),
                            t.number(QStringLiteral("ET_SelfSum")),
                            t.number(QStringLiteral("ET_Sum"))});
    // Nullopt, because there are no tables or no weight, leaves the object row untouched.
    const auto scores = WeighObjectScores(weighted, object->integer(QStringLiteral("EO_NowPower")));
    if (!scores) return;
    const double selfSum = scores->selfSum;
    const double adminSum = scores->adminSum;
    // For example, a main score of 84 with EO_AdminEdit 1.5 gives 85.5; with the veto set, the
    // final score is 0.
    const double finalSum = object->flag(QStringLiteral("EO_IfOneNo"))
                                ? 0.0
                                : object->number(QStringLiteral("EO_AdminEdit")) + adminSum;
    db.exec(
        QStringLiteral("update ExamObject set EO_SelfSum=?, EO_AdminSum=?, EO_EndFlag=?, EO_Sum=? "
                       "where EO_ID=?"),
        {selfSum, adminSum, true, finalSum, eoId});
}

std::optional<ObjectScores> WeighObjectScores(const std::vector<WeightedTable>& tables,
                                              int nowPower) {
    // For example, powers 60 and 40 with NowPower 100 and sums 80 and 90 give 0.6×80 + 0.4×90 =
    // 84. With NowPower 0, the total becomes 60 + 40 = 100, which gives the same result.
    double total = nowPower;
    if (total <= 0) {
        // A weight total that was never written would divide by zero; the tables' own
        // weights are the total it stands for.
        total = 0;
        for (const WeightedTable& t : tables) total += t.power;
    }
    if (tables.empty() || total <= 0) return std::nullopt;
    double selfTotal = 0;
    double mainTotal = 0;
    for (const WeightedTable& t : tables) {
        // The weights sum to 1 only when the total equals the tables' own weights; with NowPower
        // 200 and the same tables, the results come out halved.
        const double w = t.power / total;
        selfTotal += w * t.selfSum;
        mainTotal += w * t.sum;
    }
    return ObjectScores{app::RoundToTenth(selfTotal), app::RoundToTenth(mainTotal)};
}

void RefreshObjectScores(Database& db, qint64 eoId) {
    // When every table is audited, the scores are recomputed; if there are no tables,
    // WeighObjectScores returns nullopt and nothing is written.
    if (AllTablesAudited(db, eoId)) {
        ComputeObjectScores(db, eoId);
        return;
    }
    const QVariant finished =
        db.scalar(QStringLiteral("select EO_EndFlag from ExamObject where EO_ID=?"), {eoId});
    // A null value (a missing row or an unset flag) or a zero flag means the object was never
    // finished, so there is nothing to clear.
    if (!finished.isNull() && finished.toLongLong() != 0) ResetObjectScores(db, eoId);
}

void ResetObjectScores(Database& db, qint64 eoId) {
    // EO_AdminEdit, EO_IfOneNo and their texts are not touched, so a later ComputeObjectScores
    // applies them again.
    db.exec(QStringLiteral("update ExamObject set EO_SelfSum=0, EO_AdminSum=0, EO_Sum=0, "
                           "EO_EndFlag=? where EO_ID=?"),
            {false, eoId});
}

}  // namespace zelta::appraisal
