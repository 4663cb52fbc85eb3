#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "appraisal/EvaluationTables.h"
#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::appraisal {

// The tables whose self evaluator is `userId`, in the current project.
inline EvalTableList ListSelfTables(db::Database& db, qint64 userId) {
    return ListEvaluatorTables(db, EvaluatorRole::Self, userId);
}

// What the self evaluation window saves: changed self scores and, when edited, the work
// summary.
struct SelfChanges {
    std::vector<ScoreEdit> scores;
    std::optional<QString> selfIdea;

    bool empty() const { return scores.empty() && !selfIdea; }
};

// Saves the self evaluator's edits in one transaction: only he may, only while the table is
// as his window read it (`heldAudited`), scores only while it is not audited and within the
// full score, each item's points computed with them. The work summary stays writable after
// the audit. Refusals come back as the outcome's message; nothing is written then.
// `heldStamp`: see LockEvalTable.
db::Outcome SaveSelf(db::Database& db, qint64 etId, qint64 userId, bool heldAudited,
                     const SelfChanges& changes, const QString& heldStamp = {});

// Sums the stored self points into ET_SelfSum and ticks ET_SelfFlag, in one transaction,
// unless the table is audited, the caller is not its self evaluator, or an item's score is
// empty or out of range ("提交失败！评分必须在 0 到 {full} 之间！").
db::Outcome SubmitSelfEvaluation(db::Database& db, qint64 etId, qint64 userId, bool heldAudited,
                                 const QString& heldStamp = {});

}  // namespace zelta::appraisal
