#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "appraisal/EvaluationTables.h"
#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::appraisal {

// The tables whose main evaluator is `userId`, in the current project.
inline EvalTableList ListMainTables(db::Database& db, qint64 userId) {
    return ListEvaluatorTables(db, EvaluatorRole::Main, userId);
}

// What the main evaluation window saves. Scores, the correction points and the correction
// description are frozen by the audit; the opinion and the interview record are not.
struct MainChanges {
    std::vector<ScoreEdit> scores;
    std::optional<double> modify;
    std::optional<QString> modifyMemo;
    std::optional<QString> adminIdea;
    std::optional<QString> interview;

    bool empty() const {
        return scores.empty() && !modify && !modifyMemo && !adminIdea && !interview;
    }
    bool touchesFrozen() const { return !scores.empty() || modify || modifyMemo; }
};

// Saves the main evaluator's edits in one transaction, on the terms of SaveSelf.
// `heldStamp`: see LockEvalTable.
db::Outcome SaveMain(db::Database& db, qint64 etId, qint64 userId, bool heldAudited,
                     const MainChanges& changes, const QString& heldStamp = {});

// Audits the table in one transaction: its main evaluator only, the table not audited yet
// and as his window read it, every main score present and within the full score
// ("审核失败！评分必须在 0 到 {full} 之间！"). Writes ET_AdminSum (the items' points),
// ET_Sum (that plus the correction) and ET_AdminFlag, then ComputeObjectScores.
db::Outcome AuditTable(db::Database& db, qint64 etId, qint64 userId, bool heldAudited,
                       const QString& heldStamp = {});

// Reopens an audited table in one transaction: its sums and correction points go to 0 and
// the object's scores are reset. Item scores and the texts stay.
db::Outcome ReverseAudit(db::Database& db, qint64 etId, qint64 userId, bool heldAudited,
                         const QString& heldStamp = {});

// True when no table of the object waits for its audit.
bool AllTablesAudited(db::Database& db, qint64 eoId);

// When every table of the object is audited: its self and main scores as the tables' sums
// weighted by ET_Power / EO_NowPower, each to one decimal, EO_EndFlag set, and the final
// score: 0 under a veto, else the final correction plus the main score. Does nothing while a
// table waits. Runs inside the caller's transaction (which has locked the object row).
void ComputeObjectScores(db::Database& db, qint64 eoId);

// The weighting behind the object scores, for the scoring and for the checker: each table
// counts ET_Power / N, N being the object's weight total (or, where that was never written,
// the tables' own weights). Both results are rounded to one decimal; nullopt without weights.
struct WeightedTable {
    int power = 0;
    double selfSum = 0;
    double sum = 0;  // the table's final score, its correction included
};
struct ObjectScores {
    double selfSum = 0;
    double adminSum = 0;
};
std::optional<ObjectScores> WeighObjectScores(const std::vector<WeightedTable>& tables,
                                              int nowPower);

// After the object's tables changed (one added, deleted or re-weighted): the scores follow
// them. Computed again when every table is audited; cleared when the object was finished and
// a table now waits. Runs inside the caller's transaction (which has locked the object row).
void RefreshObjectScores(db::Database& db, qint64 eoId);

// Clears the object's computed scores (self, main, final, finished flag); the final
// correction, the veto and their texts stay.
void ResetObjectScores(db::Database& db, qint64 eoId);

}  // namespace zelta::appraisal
