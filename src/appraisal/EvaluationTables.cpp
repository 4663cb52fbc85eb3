/*
 * Data access for the evaluation tables of the current project: listing a user's tables as self or
 * main evaluator, reading a table and its items, locking it before a save, writing item scores
 * with their history, and summing item points. The role picks the column pair throughout:
 * ET_AcceptMan and the Self columns, or ET_AdminMan and the Admin columns. A stamp guards saves:
 * OpenEvalTable hashes the role's side when a window opens the table, and LockEvalTable recomputes
 * it under the row locks, refusing on a mismatch. The refusal texts are shared functions, so every
 * window words them the same way.
 */
#include "appraisal/EvaluationTables.h"

#include <QCryptographicHash>
#include <QStringList>

#include <QObject>

#include "app/Rounding.h"
#include "appraisal/ScoreHistory.h"

namespace zelta::appraisal {

using db::Database;
using db::Row;

namespace {

// Only these two fixed names are ever formatted into SQL; user ids stay bound parameters.
const char* evaluatorColumn(EvaluatorRole role) {
    return role == EvaluatorRole::Self ? "ET_AcceptMan" : "ET_AdminMan";
}

// Class 0 objects are units and take their name from Organize; any other class reads the employee
// directory. Rows come in ET_ID order.
std::vector<EvalTableNode> tablesOfClass(Database& db, EvaluatorRole role, qint64 userId, int cls) {
    // The appraisee is the unit or the employee the object stands for; the employee's name
    // from the directory, which every user reads (on a secured server an evaluator reads no
    // staff rows but his own).
    const QString appraisee =
        cls == 0 ? QStringLiteral("(select O_Name from Organize where ST_ID=o.EO_Accept)")
                 : QStringLiteral("(select E_Name from V_EmpDirectory where E_ID=o.EO_Accept)");
    // %1 is the role's evaluator column and %2 the appraisee subquery; the class and the user are
    // bound.
    const db::Rows rows =
        db.select(QStringLiteral("select t.ET_ID,t.EO_ID,t.ET_Name,%2 as Appraisee from ExamTable t "
                                 "inner join ExamObject o on o.EO_ID=t.EO_ID where o.EO_Class=? "
                                 "and o.EIF_ID in (select EIF_ID from ExamItemFlow where "
                                 "EIF_NowFlag=1 and EIF_IsDel=0) and t.%1=? order by t.ET_ID")
                      .arg(QLatin1String(evaluatorColumn(role)), appraisee),
                  {cls, userId});
    std::vector<EvalTableNode> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({r.id(QStringLiteral("ET_ID")), r.id(QStringLiteral("EO_ID")),
                       r.text(QStringLiteral("ET_Name")), r.text(QStringLiteral("Appraisee"))});
    return out;
}

EvalTable tableFromRow(const Row& r) {
    EvalTable t;
    t.etId = r.id(QStringLiteral("ET_ID"));
    t.eoId = r.id(QStringLiteral("EO_ID"));
    t.name = r.text(QStringLiteral("ET_Name"));
    t.nowTotal = r.number(QStringLiteral("ET_NowTotal"));
    t.power = r.integer(QStringLiteral("ET_Power"));
    t.acceptMan = r.id(QStringLiteral("ET_AcceptMan"));
    t.acceptName = r.text(QStringLiteral("ET_AcceptName"));
    t.adminMan = r.id(QStringLiteral("ET_AdminMan"));
    t.adminName = r.text(QStringLiteral("ET_AdminName"));
    t.selfFlag = r.flag(QStringLiteral("ET_SelfFlag"));
    t.selfSum = r.number(QStringLiteral("ET_SelfSum"));
    t.selfIdea = r.text(QStringLiteral("ET_SelfIdea"));
    t.adminFlag = r.flag(QStringLiteral("ET_AdminFlag"));
    t.adminSum = r.number(QStringLiteral("ET_AdminSum"));
    t.modify = r.number(QStringLiteral("ET_Modify"));
    t.modifyMemo = r.text(QStringLiteral("ET_ModifyMemo"));
    t.sum = r.number(QStringLiteral("ET_Sum"));
    t.adminIdea = r.text(QStringLiteral("ET_AdminIdea"));
    t.interview = r.text(QStringLiteral("ET_Interview"));
    return t;
}

std::optional<double> optionalNumber(const Row& r, const QString& column) {
    if (r.isNull(column)) return std::nullopt;
    return r.number(column);
}

}  // namespace

EvalTableList ListEvaluatorTables(Database& db, EvaluatorRole role, qint64 userId) {
    EvalTableList list;
    // Joined rather than "EO_ID in (the project's objects)", which would collect every object
    // of the project before looking at this user's few tables.
    const int count =
        db.scalar(QStringLiteral("select count(t.ET_ID) from ExamTable t inner join ExamObject o on "
                                 "o.EO_ID=t.EO_ID where t.%1=? and o.EIF_ID in (select EIF_ID from "
                                 "ExamItemFlow where EIF_NowFlag=1 and EIF_IsDel=0)")
                      .arg(QLatin1String(evaluatorColumn(role))),
                  {userId})
            .toInt();
    // With no table at all, any stays false and neither per-class query runs.
    if (count == 0) return list;
    list.any = true;
    list.unitTables = tablesOfClass(db, role, userId, 0);
    list.employeeTables = tablesOfClass(db, role, userId, 1);
    return list;
}

bool IsTableEvaluator(Database& db, EvaluatorRole role, qint64 userId, qint64 etId) {
    // Non-positive table ids are refused without a query; only class 0 and 1 objects of the
    // current project count.
    if (etId <= 0) return false;
    return db.scalar(QStringLiteral("select count(*) from ExamTable t inner join ExamObject o on o.EO_ID=t.EO_ID "
                                    "where t.ET_ID=? and t.%1=? and o.EO_Class in (0,1) and o.EIF_ID in "
                                    "(select EIF_ID from ExamItemFlow where EIF_NowFlag=1 and EIF_IsDel=0)")
                         .arg(QLatin1String(evaluatorColumn(role))),
                     {etId, userId})
               .toInt() > 0;
}

std::optional<EvalTable> ReadEvalTable(Database& db, qint64 etId) {
    // Reads every column, because tableFromRow reads nearly all of them.
    const auto row = db.selectOne(QStringLiteral("select * from ExamTable where ET_ID=?"), {etId});
    if (!row) return std::nullopt;
    return tableFromRow(*row);
}

std::vector<EvalItem> ReadEvalItems(Database& db, qint64 etId) {
    // Items come in ED_ID order, which keeps EvalSideStamp stable. A null SelfRight or AdminRight
    // becomes an empty optional, meaning not scored yet.
    const db::Rows rows = db.select(
        QStringLiteral(
            "select ED_ID,ED_ExamContent,ED_Point,ED_SelfRight,ED_SelfPoint,ED_AdminRight,"
            "ED_AdminPoint from ExamData where ET_ID=? order by ED_ID"),
        {etId});
    std::vector<EvalItem> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        EvalItem it;
        it.edId = r.id(QStringLiteral("ED_ID"));
        it.content = r.text(QStringLiteral("ED_ExamContent"));
        it.point = r.number(QStringLiteral("ED_Point"));
        it.selfRight = optionalNumber(r, QStringLiteral("ED_SelfRight"));
        it.selfPoint = r.number(QStringLiteral("ED_SelfPoint"));
        it.adminRight = optionalNumber(r, QStringLiteral("ED_AdminRight"));
        it.adminPoint = r.number(QStringLiteral("ED_AdminPoint"));
        out.push_back(std::move(it));
    }
    return out;
}

double ItemPoints(double weight, double score) {
    // The weight is divided first and the quotient multiplied, as the points were always made.
    return app::RoundToTenth(weight / 100.0 * score);
}

bool ScoreInRange(double score, double fullScore) {
    // Both ends are included: with a full score of 100, 0 and 100 pass, while -1 and 100.5 fail.
    return score >= 0 && score <= fullScore;
}

QString FormatScore(double value) {
    // -0 compares equal to 0, so "-0" never appears.
    if (value == 0) return QStringLiteral("0");  // also for -0
    // Up to 15 significant digits with trailing zeros dropped: 85.0 prints as "85" and 0.1+0.2 as
    // "0.3".
    return QString::number(value, 'g', 15);
}

QString ScoreRangeText(double fullScore) {
    return QObject::tr("评分必须在 0 到 %1 之间！").arg(FormatScore(fullScore));
}

std::vector<GradeReferenceRow> LoadGradeReference(Database& db) {
    const db::Rows rows = db.select(QStringLiteral(
        "select CMD_ID,CM_ID,CMD_Name,CMD_Min,CMD_Max,CMD_Say from CMDetail where CM_ID in "
        "(select CM_ID from CompanyModel where CM_Flag=1) order by CMD_ID"));
    std::vector<GradeReferenceRow> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({r.id(QStringLiteral("CMD_ID")), r.id(QStringLiteral("CM_ID")),
                       r.text(QStringLiteral("CMD_Name")), r.integer(QStringLiteral("CMD_Min")),
                       r.integer(QStringLiteral("CMD_Max")), r.text(QStringLiteral("CMD_Say"))});
    return out;
}

QString TableGoneText() {
    return QObject::tr("该考核表已不存在！");
}
QString NotCurrentTableText() {
    return QObject::tr("该表不属于当前考核项目，不能操作！");
}
QString ChangedByOtherText() {
    return QObject::tr("该表已被他人改动，请重新打开该表！");
}
QString AuditedTableText() {
    return QObject::tr("该表已审核，评分和修正不能再改动！");
}

QString EvalSideStamp(const EvalTable& t, const std::vector<EvalItem>& items, EvaluatorRole role) {
    const bool self = role == EvaluatorRole::Self;
    // 17 significant digits, so any change in a double changes the text.
    const auto number = [](double v) { return QString::number(v, 'g', 17); };
    // The stamp covers the role tag, both flags, then the self idea or the modify, memo, idea and
    // interview fields, then each item id with this side's score or "-". The other side's scores
    // are left out, so a save by the other evaluator changes it only through the flags.
    QStringList parts{self ? QStringLiteral("self") : QStringLiteral("main"), number(t.selfFlag), number(t.adminFlag)};
    if (self) {
        parts << t.selfIdea;
    } else {
        parts << number(t.modify) << t.modifyMemo << t.adminIdea << t.interview;
    }
    for (const EvalItem& it : items) {
        const std::optional<double> own = self ? it.selfRight : it.adminRight;
        parts << QString::number(it.edId) << (own ? number(*own) : QStringLiteral("-"));
    }
    // Unit separators keep the fields apart whatever the texts hold.
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

std::optional<OpenedEvalTable> OpenEvalTable(Database& db, qint64 etId, EvaluatorRole role) {
    std::optional<EvalTable> t = ReadEvalTable(db, etId);
    if (!t) return std::nullopt;
    OpenedEvalTable out{std::move(*t), ReadEvalItems(db, etId), {}};
    // Read apart, a save between the two reads gives a stamp no table gives: the window's next
    // save is refused rather than let through.
    out.stamp = EvalSideStamp(out.table, out.items, role);
    return out;
}

LockedTable LockEvalTable(Database& db, qint64 etId, EvaluatorRole role, qint64 userId,
                          std::optional<bool> heldAudited, const QString& heldStamp) {
    LockedTable out;
    // The object a table belongs to never changes, so it can be read before the locks.
    const QVariant eoId =
        db.scalar(QStringLiteral("select EO_ID from ExamTable where ET_ID=?"), {etId});
    // A missing table row is refused before any lock is taken.
    if (eoId.isNull()) {
        out.refusal = TableGoneText();
        return out;
    }
    // The object row is read with the lock clause before the table row, so every caller takes the
    // two in the same order.
    const auto object = db.selectOne(
        QStringLiteral("select EO_ID,EIF_ID from ExamObject where EO_ID=?") + db.forUpdate(),
        {eoId});
    const auto row = db.selectOne(
        QStringLiteral("select * from ExamTable where ET_ID=?") + db.forUpdate(), {etId});
    if (!row) {
        out.refusal = TableGoneText();
        return out;
    }
    // The table is filled even when a later check refuses, so the caller can still show it.
    out.table = tableFromRow(*row);
    // A missing object counts as not current.
    const bool current =
        object && db.scalar(QStringLiteral("select count(*) from ExamItemFlow where EIF_ID=? and "
                                           "EIF_NowFlag=1 and EIF_IsDel=0"),
                            {object->id(QStringLiteral("EIF_ID"))})
                          .toInt() > 0;
    if (!current) {
        out.refusal = NotCurrentTableText();
        return out;
    }
    const qint64 evaluator = role == EvaluatorRole::Self ? out.table.acceptMan : out.table.adminMan;
    // A non-positive user id is refused even when it equals the stored evaluator.
    if (evaluator != userId || userId <= 0) {
        out.refusal = role == EvaluatorRole::Self ? QObject::tr("您不是该表的自评人，不能操作！")
                                                  : QObject::tr("您不是该表的主评人，不能操作！");
        return out;
    }
    // heldAudited is the audit flag the window saw; a difference refuses, and the stamp check then
    // does not run. An empty heldStamp skips the stamp check.
    if (heldAudited && *heldAudited != out.table.adminFlag) out.refusal = ChangedByOtherText();
    // The items are read after the table row is locked: every writer of scores locks it first.
    if (out.refusal.isEmpty() && !heldStamp.isEmpty() &&
        EvalSideStamp(out.table, ReadEvalItems(db, etId), role) != heldStamp)
        out.refusal = ChangedByOtherText();
    return out;
}

QString WriteScores(Database& db, const EvalTable& table, EvaluatorRole role,
                    const std::vector<ScoreEdit>& scores) {
    // An empty edit list writes nothing and reports no refusal; an audited table refuses the whole
    // list.
    if (scores.empty()) return {};
    if (table.adminFlag) return AuditedTableText();
    const bool self = role == EvaluatorRole::Self;
    const QString column = self ? QStringLiteral("ED_SelfRight") : QStringLiteral("ED_AdminRight");
    // The weight and the score being replaced, for the history, in one read.
    auto current = db.prepare(
        QStringLiteral("select ED_Point,%1 from ExamData where ED_ID=? and ET_ID=?").arg(column));
    auto update = db.prepare(
        self
            ? QStringLiteral("update ExamData set ED_SelfRight=?, ED_SelfPoint=? where ED_ID=?")
            : QStringLiteral("update ExamData set ED_AdminRight=?, ED_AdminPoint=? where ED_ID=?"));
    // Each edit is range-checked, recorded and written before the next one is looked at; the text
    // returned is about the first failing edit.
    for (const ScoreEdit& s : scores) {
        if (!ScoreInRange(s.score, table.nowTotal)) return ScoreRangeText(table.nowTotal);
        // Matching on both ED_ID and ET_ID keeps an item of another table out of reach.
        const db::Rows w = current.fetchAll({s.edId, table.etId});
        if (w.empty()) return ChangedByOtherText();  // the item left the table meanwhile
        // The replaced score (empty when none) goes to the history before the update; the points
        // are recomputed from the item's stored weight.
        RecordItemScore(db, table, role, s.edId, optionalNumber(w.front(), column), s.score);
        update.execute(
            {s.score, ItemPoints(w.front().number(QStringLiteral("ED_Point")), s.score), s.edId});
    }
    return {};
}

PointSum SumItemPoints(Database& db, const EvalTable& table, EvaluatorRole role,
                       const QString& failurePrefix) {
    const bool self = role == EvaluatorRole::Self;
    PointSum out;
    // Reads the items afresh. It refuses at the first unscored or out-of-range item, prefixed with
    // failurePrefix, and otherwise adds the stored points, so items of 25.5 and 40 give 65.5. With
    // no items, nothing is added and nothing is refused.
    for (const EvalItem& it : ReadEvalItems(db, table.etId)) {
        const std::optional<double>& score = self ? it.selfRight : it.adminRight;
        if (!score) {
            out.refusal = failurePrefix + QObject::tr("还有指标没有评分！");
            return out;
        }
        if (!ScoreInRange(*score, table.nowTotal)) {
            out.refusal = failurePrefix + ScoreRangeText(table.nowTotal);
            return out;
        }
        out.sum += self ? it.selfPoint : it.adminPoint;
    }
    return out;
}

}  // namespace zelta::appraisal

namespace zelta::appraisal {

QString CurrentProjectCaption(db::Database& db, const QString& suffix) {
    // Picks the same project as LoadCurrentProject (the lowest id); with no project the caption is
    // empty.
    const auto r =
        db.selectOne(QStringLiteral("select EIF_Name,EIF_BeginTime,EIF_EndTime from ExamItemFlow "
                                    "where EIF_NowFlag=1 and EIF_IsDel=0 order by EIF_ID"));
    if (!r) return {};
    // Reads as name(begin 到 end) followed by suffix, with the times as stored text.
    return r->text(QStringLiteral("EIF_Name")) + QLatin1Char('(') +
           r->text(QStringLiteral("EIF_BeginTime")) + QObject::tr("到") +
           r->text(QStringLiteral("EIF_EndTime")) + QLatin1Char(')') + suffix;
}

}  // namespace zelta::appraisal
