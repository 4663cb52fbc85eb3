#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "appraisal/EvaluationTables.h"
#include "db/Database.h"

namespace zelta::appraisal {

struct CorrectionInput;

// What a score history row records. The numbers are stored; never renumber them.
enum class ScoreChangeKind {
    SelfScore = 1,        // an item's self score (ED_SelfRight)
    MainScore = 2,        // an item's main score (ED_AdminRight)
    TableCorrection = 3,  // a table's correction points (ET_Modify)
    Audit = 4,            // a table audited: its final score (ET_Sum)
    ReverseAudit = 5,     // a table reopened: its final score and correction back to 0
    FinalCorrection = 6,  // an object's final correction (EO_AdminEdit), or its final score
                          // (EO_Sum) when the corrector submits
    Veto = 7,             // an object's veto (EO_IfOneNo), 1 set, 0 lifted
};

// "自评评分", "主评评分", "表修正", "审核", "反审核", "最终修正", "一票否决".
QString ScoreChangeKindText(ScoreChangeKind kind);

// One change as a write path reports it. `field` is the changed column.
struct ScoreChange {
    ScoreChangeKind kind = ScoreChangeKind::SelfScore;
    qint64 userId = 0;
    qint64 eoId = 0;
    qint64 etId = 0;  // 0 for an object's own fields
    qint64 edId = 0;  // 0 unless an item's score
    QString field;
    std::optional<double> oldValue;
    std::optional<double> newValue;
    QString memo;
};

// Writes one history row, inside the caller's transaction, stamped with the time and the
// user's name. A value that does not change writes nothing, unless `always`.
void RecordScoreChange(db::Database& db, const ScoreChange& change, bool always = false);

// The write paths' calls. They run after the caller locked the row and before it writes: an
// item's score is given the value it replaces, read by the caller with the item's weight;
// the others read the value they replace themselves.
void RecordItemScore(db::Database& db, const EvalTable& table, EvaluatorRole role, qint64 edId,
                     std::optional<double> oldScore, double score);
void RecordTableCorrection(db::Database& db, const EvalTable& table, qint64 userId,
                           std::optional<double> modify, const std::optional<QString>& memo);
void RecordAudit(db::Database& db, const EvalTable& table, qint64 userId, double newSum);
void RecordReverseAudit(db::Database& db, const EvalTable& table, qint64 userId);
// The correction and the veto as entered; `submitting` also records the final score the
// submit is about to write, even when it stays the same (the worklist counts an object as
// corrected by that row).
void RecordFinalCorrection(db::Database& db, qint64 eoId, qint64 userId,
                           const CorrectionInput& input, bool submitting = false);

// An old or new value as the history lists it: "（空）" for none, "否决"/"不否决" for a veto,
// else the score.
QString ScoreHistoryValueText(const std::optional<double>& value, ScoreChangeKind kind);

// A history row as the windows list it.
struct ScoreHistoryRow {
    qint64 id = 0;
    QString time;
    QString userName;
    ScoreChangeKind kind = ScoreChangeKind::SelfScore;
    qint64 eoId = 0;
    qint64 etId = 0;
    qint64 edId = 0;
    QString tableName;  // empty for an object's own rows
    QString itemText;   // empty unless an item's score
    QString field;
    std::optional<double> oldValue;
    std::optional<double> newValue;
    QString memo;
};

// The rows of one table (its own and its items'), oldest first.
std::vector<ScoreHistoryRow> TableHistory(db::Database& db, qint64 etId);
// Every row of an object: its tables', their items' and its own, oldest first.
std::vector<ScoreHistoryRow> ObjectHistory(db::Database& db, qint64 eoId);

// The columns the history follows, for the checker: the table holding each, its key and the
// column itself.
struct HistoryField {
    const char* table;
    const char* key;
    const char* column;
};
const std::vector<HistoryField>& HistoryFields();

}  // namespace zelta::appraisal
