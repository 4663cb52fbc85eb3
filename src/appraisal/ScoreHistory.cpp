/*
 * Each write path's change becomes a ScoreChange and goes through RecordScoreChange, which inserts
 * one ScoreHistory row stamped with the current time and the user's name taken from
 * V_EmpDirectory. The helpers take the replaced value from the EvalTable the caller passes, or
 * from the locked ExamObject row, so they must run before the caller's update. Unchanged values
 * are skipped unless the write is forced, as audits and submitted final scores are. TableHistory
 * and ObjectHistory read the rows back through one query joined to table and item names, in SH_ID
 * order, and ScoreHistoryValueText formats their values for display.
 */
#include "appraisal/ScoreHistory.h"

#include <QDateTime>
#include <QObject>

#include "appraisal/FinalCorrection.h"

namespace zelta::appraisal {

using db::Database;
using db::Row;

namespace {

// A present value is bound as a double. An empty one is bound as a QVariant of type Double that
// was built with no value.
QVariant valueOrNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// A null column becomes nullopt, so "no score" stays distinct from a stored 0 and later shows as
// "（空）" rather than as 0.
std::optional<double> optionalNumber(const Row& r, const QString& column) {
    if (r.isNull(column)) return std::nullopt;
    return r.number(column);
}

// The history credits the table's evaluator for that role: the self evaluator (acceptMan) for
// Self, the main evaluator (adminMan) otherwise.
qint64 evaluatorOf(const EvalTable& table, EvaluatorRole role) {
    return role == EvaluatorRole::Self ? table.acceptMan : table.adminMan;
}

// `where` is one of two fixed predicates with a single placeholder bound to `id`. The left joins
// keep object-level rows, whose ET_ID and ED_ID are 0 or match no row, and leave their table name
// and item text empty.
std::vector<ScoreHistoryRow> historyRows(Database& db, const QString& where, qint64 id) {
    const db::Rows rows =
        db.select(QStringLiteral(
                      "select h.SH_ID,h.SH_Time,h.SH_UserName,h.SH_Kind,h.EO_ID,h.ET_ID,h.ED_ID,"
                      "h.SH_Field,h.SH_OldValue,h.SH_NewValue,h.SH_Memo,t.ET_Name,d.ED_ExamContent "
                      "from ScoreHistory h left join ExamTable t on t.ET_ID=h.ET_ID "
                      "left join ExamData d on d.ED_ID=h.ED_ID where ") +
                      where + QStringLiteral(" order by h.SH_ID"),
                  {id});
    std::vector<ScoreHistoryRow> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        ScoreHistoryRow h;
        h.id = r.id(QStringLiteral("SH_ID"));
        h.time = r.text(QStringLiteral("SH_Time"));
        h.userName = r.text(QStringLiteral("SH_UserName"));
        // The stored integer is cast straight to the enum. A number no case names gives an empty
        // label in ScoreChangeKindText.
        h.kind = static_cast<ScoreChangeKind>(r.integer(QStringLiteral("SH_Kind")));
        h.eoId = r.id(QStringLiteral("EO_ID"));
        h.etId = r.id(QStringLiteral("ET_ID"));
        h.edId = r.id(QStringLiteral("ED_ID"));
        h.tableName = r.text(QStringLiteral("ET_Name"));
        h.itemText = r.text(QStringLiteral("ED_ExamContent"));
        h.field = r.text(QStringLiteral("SH_Field"));
        h.oldValue = optionalNumber(r, QStringLiteral("SH_OldValue"));
        h.newValue = optionalNumber(r, QStringLiteral("SH_NewValue"));
        h.memo = r.text(QStringLiteral("SH_Memo"));
        out.push_back(std::move(h));
    }
    return out;
}

}  // namespace

QString ScoreChangeKindText(ScoreChangeKind kind) {
    switch (kind) {
        case ScoreChangeKind::SelfScore:
            return QObject::tr("自评评分");
        case ScoreChangeKind::MainScore:
            return QObject::tr("主评评分");
        case ScoreChangeKind::TableCorrection:
            return QObject::tr("表修正");
        case ScoreChangeKind::Audit:
            return QObject::tr("审核");
        case ScoreChangeKind::ReverseAudit:
            return QObject::tr("反审核");
        case ScoreChangeKind::FinalCorrection:
            return QObject::tr("最终修正");
        case ScoreChangeKind::Veto:
            return QObject::tr("一票否决");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

void RecordScoreChange(Database& db, const ScoreChange& c, bool always) {
    // Optionals compare equal when both are empty or both hold the same number. So old 5 and new 5
    // writes nothing, while old empty and new 0 writes a row.
    if (!always && c.oldValue == c.newValue) return;
    // The user's name from the directory: the same name, without the staff rows' checks.
    db.exec(QStringLiteral(
                "insert into ScoreHistory(SH_Time,SH_UserID,SH_UserName,SH_Kind,EO_ID,ET_ID,ED_ID,"
                "SH_Field,SH_OldValue,SH_NewValue,SH_Memo) values (?,?,(select E_Name from "
                "V_EmpDirectory where E_ID=?),?,?,?,?,?,?,?,?)"),
            {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), c.userId,
             c.userId, static_cast<int>(c.kind), c.eoId, c.etId, c.edId, c.field,
             valueOrNull(c.oldValue), valueOrNull(c.newValue), c.memo});
}

void RecordItemScore(Database& db, const EvalTable& table, EvaluatorRole role, qint64 edId,
                     std::optional<double> oldScore, double score) {
    const bool self = role == EvaluatorRole::Self;
    // The column name recorded follows the role. The replaced score comes from the caller, which
    // read it with the item's weight.
    RecordScoreChange(db, {self ? ScoreChangeKind::SelfScore : ScoreChangeKind::MainScore,
                           evaluatorOf(table, role),
                           table.eoId,
                           table.etId,
                           edId,
                           self ? QStringLiteral("ED_SelfRight") : QStringLiteral("ED_AdminRight"),
                           oldScore,
                           score,
                           {}});
}

void RecordTableCorrection(Database& db, const EvalTable& table, qint64 userId,
                           std::optional<double> modify, const std::optional<QString>& memo) {
    // An unedited correction (no value) records nothing. Without a new memo, the table's current
    // correction memo goes into the row.
    if (!modify) return;
    RecordScoreChange(
        db, {ScoreChangeKind::TableCorrection, userId, table.eoId, table.etId, 0,
             QStringLiteral("ET_Modify"), table.modify, *modify, memo.value_or(table.modifyMemo)});
}

// Forced, so an audit is logged even when the final score it writes equals the stored one.
void RecordAudit(Database& db, const EvalTable& table, qint64 userId, double newSum) {
    RecordScoreChange(db,
                      {ScoreChangeKind::Audit, userId, table.eoId, table.etId, 0,
                       QStringLiteral("ET_Sum"), table.sum, newSum, table.modifyMemo},
                      true);
}

// Two rows: the final score going to 0, which is always written, and the correction going to 0,
// which is written only when the stored correction was not already 0.
void RecordReverseAudit(Database& db, const EvalTable& table, qint64 userId) {
    RecordScoreChange(db,
                      {ScoreChangeKind::ReverseAudit,
                       userId,
                       table.eoId,
                       table.etId,
                       0,
                       QStringLiteral("ET_Sum"),
                       table.sum,
                       0.0,
                       {}},
                      true);
    // The reopening also drops the correction points.
    RecordScoreChange(db, {ScoreChangeKind::ReverseAudit, userId, table.eoId, table.etId, 0,
                           QStringLiteral("ET_Modify"), table.modify, 0.0, table.modifyMemo});
}

// The stored correction, veto and sums are read here, before the caller's update, so the rows hold
// the values being replaced. If the object row is missing, nothing is recorded.
void RecordFinalCorrection(Database& db, qint64 eoId, qint64 userId, const CorrectionInput& input,
                           bool submitting) {
    const auto row = db.selectOne(
        QStringLiteral(
            "select EO_AdminEdit,EO_IfOneNo,EO_Sum,EO_AdminSum from ExamObject where EO_ID=?"),
        {eoId});
    if (!row) return;
    RecordScoreChange(
        db, {ScoreChangeKind::FinalCorrection, userId, eoId, 0, 0, QStringLiteral("EO_AdminEdit"),
             row->number(QStringLiteral("EO_AdminEdit")), input.adminEdit, input.adminEditMemo});
    // The veto flag is stored as 1.0 or 0.0 so it fits the numeric value columns.
    RecordScoreChange(db, {ScoreChangeKind::Veto, userId, eoId, 0, 0, QStringLiteral("EO_IfOneNo"),
                           row->flag(QStringLiteral("EO_IfOneNo")) ? 1.0 : 0.0,
                           input.ifOneNo ? 1.0 : 0.0, input.oneNoMemo});
    if (!submitting) return;
    // The score the submit will write: 0 under a veto, otherwise EO_AdminSum plus the correction.
    // For example, 86.5 with a correction of -3 gives 83.5.
    const double newSum =
        input.ifOneNo ? 0.0 : row->number(QStringLiteral("EO_AdminSum")) + input.adminEdit;
    RecordScoreChange(
        db,
        {ScoreChangeKind::FinalCorrection, userId, eoId, 0, 0, QStringLiteral("EO_Sum"),
         row->number(QStringLiteral("EO_Sum")), newSum, input.judge},
        true);
}

QString ScoreHistoryValueText(const std::optional<double>& v, ScoreChangeKind kind) {
    if (!v) return QObject::tr("（空）");
    // Only veto rows get words; any nonzero value counts as a veto.
    if (kind == ScoreChangeKind::Veto) return *v != 0 ? QObject::tr("否决") : QObject::tr("不否决");
    return FormatScore(*v);
}

std::vector<ScoreHistoryRow> TableHistory(Database& db, qint64 etId) {
    return historyRows(db, QStringLiteral("h.ET_ID=?"), etId);
}

std::vector<ScoreHistoryRow> ObjectHistory(Database& db, qint64 eoId) {
    return historyRows(db, QStringLiteral("h.EO_ID=?"), eoId);
}

// The list is built once, on the first call, and then shared. It names six columns across three
// tables.
const std::vector<HistoryField>& HistoryFields() {
    static const std::vector<HistoryField> fields = {
        {"ExamData", "ED_ID", "ED_SelfRight"},   {"ExamData", "ED_ID", "ED_AdminRight"},
        {"ExamTable", "ET_ID", "ET_Modify"},     {"ExamTable", "ET_ID", "ET_Sum"},
        {"ExamObject", "EO_ID", "EO_AdminEdit"}, {"ExamObject", "EO_ID", "EO_IfOneNo"},
    };
    return fields;
}

}  // namespace zelta::appraisal
