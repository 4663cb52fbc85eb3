#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"
#include "db/Transaction.h"

namespace zelta::appraisal {

// Who scores a table: its self evaluator (ET_AcceptMan) or its main evaluator (ET_AdminMan).
enum class EvaluatorRole { Self, Main };

// A table of the current project listed for its evaluator.
struct EvalTableNode {
    qint64 etId = 0;
    qint64 eoId = 0;
    QString name;
    QString appraisee;  // the unit's or the employee's name
};

// The tables one evaluator has in the current project, unit objects' and employees' apart,
// each in creation order. `any` is false when he has none (or no project runs).
struct EvalTableList {
    bool any = false;
    std::vector<EvalTableNode> unitTables;
    std::vector<EvalTableNode> employeeTables;
};

EvalTableList ListEvaluatorTables(db::Database& db, EvaluatorRole role, qint64 userId);
// Whether table `etId` is among those ListEvaluatorTables gives `userId` in `role`: a table of
// a unit or employee object of the current project where he is that evaluator. One indexed
// look-up, for a page that opens one table.
bool IsTableEvaluator(db::Database& db, EvaluatorRole role, qint64 userId, qint64 etId);

// The table row as the evaluation windows show it.
struct EvalTable {
    qint64 etId = 0;
    qint64 eoId = 0;
    QString name;
    double nowTotal = 0;  // full score of every item
    int power = 0;
    qint64 acceptMan = 0;
    QString acceptName;
    qint64 adminMan = 0;
    QString adminName;
    bool selfFlag = false;
    double selfSum = 0;
    QString selfIdea;
    bool adminFlag = false;  // audited
    double adminSum = 0;
    double modify = 0;
    QString modifyMemo;
    double sum = 0;
    QString adminIdea;
    QString interview;
};

std::optional<EvalTable> ReadEvalTable(db::Database& db, qint64 etId);

// One item of a table; a score never given is empty.
struct EvalItem {
    qint64 edId = 0;
    QString content;
    double point = 0;  // weight, a percentage
    std::optional<double> selfRight;
    double selfPoint = 0;
    std::optional<double> adminRight;
    double adminPoint = 0;
};

std::vector<EvalItem> ReadEvalItems(db::Database& db, qint64 etId);

// The points an item earns: weight / 100 x score, to one decimal, halves away from zero.
double ItemPoints(double weight, double score);
// Every score lies between 0 and the table's full score.
bool ScoreInRange(double score, double fullScore);
// A score or sum as the windows and messages write it: 100, 83.3, 0.3.
QString FormatScore(double value);
// "评分必须在 0 到 {full} 之间！"
QString ScoreRangeText(double fullScore);

// A changed score of one item, as a window sends it to be saved.
struct ScoreEdit {
    qint64 edId = 0;
    double score = 0;
};

// One grade of the active grade template, for the reference lists of the evaluation windows.
struct GradeReferenceRow {
    qint64 cmdId = 0;
    qint64 cmId = 0;
    QString name;
    int min = 0;
    int max = 0;
    QString say;
};

// The grades of the active template, highest band first; empty when none is set up.
std::vector<GradeReferenceRow> LoadGradeReference(db::Database& db);


// Refusals the scoring operations share.
QString TableGoneText();        // "该考核表已不存在！"
QString NotCurrentTableText();  // "该表不属于当前考核项目，不能操作！"
QString ChangedByOtherText();   // "该表已被他人改动，请重新打开该表！"
QString AuditedTableText();     // "该表已审核，评分和修正不能再改动！"

// A digest of what the evaluator in `role` writes on the table as a window shows it: the
// items, his score of each, his texts and correction, the submit and audit flags. A window
// that keeps it from when it showed the table hands it back with its save; the save refuses
// (ChangedByOtherText) when the table no longer gives the same digest, so what another user
// saved meanwhile is never overwritten by a form filled in before.
QString EvalSideStamp(const EvalTable& table, const std::vector<EvalItem>& items, EvaluatorRole role);

// A table as an evaluation window opens it: the row, its items and the stamp of `role`'s side
// that the window's saves hand back. nullopt when the table is gone.
struct OpenedEvalTable {
    EvalTable table;
    std::vector<EvalItem> items;
    QString stamp;
};
std::optional<OpenedEvalTable> OpenEvalTable(db::Database& db, qint64 etId, EvaluatorRole role);

// For the scoring operations, inside their transaction: locks the table's object row and then
// the table row (always in this order, so two audits of one object's tables queue up instead
// of each missing the other), then checks that the table is one of the current project, that
// `userId` is its evaluator in `role` and, when the caller's window read the audit state
// `heldAudited`, that it is still so, and when it kept `heldStamp` (EvalSideStamp), that the
// table still gives it. `refusal` is empty when the caller may go on.
struct LockedTable {
    EvalTable table;
    QString refusal;
};
LockedTable LockEvalTable(db::Database& db, qint64 etId, EvaluatorRole role, qint64 userId,
                          std::optional<bool> heldAudited, const QString& heldStamp = {});

// Writes new scores of one side (self or main) with their points; refuses them all when the
// table is audited, a score is out of range or an item is not the table's. Returns the
// refusal text, empty on success. Runs inside the caller's transaction.
QString WriteScores(db::Database& db, const EvalTable& table, EvaluatorRole role,
                    const std::vector<ScoreEdit>& scores);

// Walks the items of one side in order and sums their points; an empty or out-of-range score
// stops the walk with `failurePrefix` + the reason.
struct PointSum {
    double sum = 0;
    QString refusal;
};
PointSum SumItemPoints(db::Database& db, const EvalTable& table, EvaluatorRole role,
                       const QString& failurePrefix);

// Runs `body` in one transaction. `body` returns a refusal text (empty to go on); a refusal
// rolls back whatever it wrote and comes back as the failed outcome. A transaction that loses
// a race with another user (a deadlock the server broke) runs again from the start, up to a
// few times; database errors and the last lost race throw.
template <class Body>
db::Outcome RefusableTransaction(db::Database& db, Body&& body) {
    struct Refused {};
    QString refusal;
    try {
        db::inRetryingTransaction(db, [&] {
            refusal = body();
            if (!refusal.isEmpty()) throw Refused{};
        });
    } catch (const Refused&) {
        return db::Outcome::failure(refusal);
    }
    return db::Outcome::success();
}


// The caption of an evaluation window: "{name}({begin}到{end}){suffix}" of the current
// project, empty when no project runs.
QString CurrentProjectCaption(db::Database& db, const QString& suffix);

}  // namespace zelta::appraisal
