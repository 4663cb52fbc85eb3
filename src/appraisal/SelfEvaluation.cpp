/*
 * The self evaluator's two writes each run in one RefusableTransaction. First LockEvalTable locks
 * the table and checks the caller and the table state the window held. Then SaveSelf writes the
 * changed scores and summary, and SubmitSelfEvaluation sums the stored points and sets the self
 * flag. A non-empty string returned by the lambda is a refusal.
 */
#include "appraisal/SelfEvaluation.h"

#include <QObject>

namespace zelta::appraisal {

using db::Database;
using db::Outcome;

Outcome SaveSelf(Database& db, qint64 etId, qint64 userId, bool heldAudited,
                 const SelfChanges& changes, const QString& heldStamp) {
    // An empty change set succeeds without opening a transaction.
    if (changes.empty()) return Outcome::success();
    return RefusableTransaction(db, [&]() -> QString {
        const LockedTable locked =
            LockEvalTable(db, etId, EvaluatorRole::Self, userId, heldAudited, heldStamp);
        if (!locked.refusal.isEmpty()) return locked.refusal;
        if (const QString r = WriteScores(db, locked.table, EvaluatorRole::Self, changes.scores);
            !r.isEmpty())
            return r;
        // The summary is written only after the scores were accepted. Its own write checks no
        // audit state.
        if (changes.selfIdea)
            db.exec(QStringLiteral("update ExamTable set ET_SelfIdea=? where ET_ID=?"),
                    {*changes.selfIdea, etId});
        return {};
    });
}

Outcome SubmitSelfEvaluation(Database& db, qint64 etId, qint64 userId, bool heldAudited,
                             const QString& heldStamp) {
    return RefusableTransaction(db, [&]() -> QString {
        const LockedTable locked =
            LockEvalTable(db, etId, EvaluatorRole::Self, userId, heldAudited, heldStamp);
        if (!locked.refusal.isEmpty()) return locked.refusal;
        // Submitting is refused once the table carries the audit flag.
        if (locked.table.adminFlag) return QObject::tr("该表已审核，不能再提交自评！");
        const PointSum sum =
            SumItemPoints(db, locked.table, EvaluatorRole::Self, QObject::tr("提交失败！"));
        if (!sum.refusal.isEmpty()) return sum.refusal;
        db.exec(QStringLiteral("update ExamTable set ET_SelfSum=?, ET_SelfFlag=? where ET_ID=?"),
                {sum.sum, true, etId});
        return {};
    });
}

}  // namespace zelta::appraisal
