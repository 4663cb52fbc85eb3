/*
 * Turns assessment results into pay data. GetOrCreatePayRun gives each project a pay run.
 * GeneratePay copies an account set's items into pay rows for each member not yet paid in that
 * run, then overwrites the performance pay row with the amount AmountCalculator derives from the
 * member's level, his own graded result and, for unit levels, his unit's graded result. Generation
 * runs in batches, each one transaction with a savepoint per member, reporting through the
 * GenerateOptions callbacks. Deleting one member's pay, deleting a whole sheet and saving an
 * edited pay card each run in one transaction together with their audit row.
 */
#include "pay/PayRun.h"

#include <QElapsedTimer>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "app/Lookups.h"
#include "app/Rounding.h"
#include "db/DbError.h"
#include "db/AuditTrail.h"
#include "db/Transaction.h"
#include "pay/AccountSets.h"
#include "pay/PayAmount.h"
#include "pay/PayOutcome.h"

namespace zelta::pay {

namespace {

// "2026年第一季度 / 管理人员帐套": a pay run and account set as the audit trail names them.
QString payRunLabel(db::Database& db, qint64 epnId, qint64 eatId) {
    return db.scalar(QStringLiteral("select EIF_Name from ExamPayName where EPN_ID=?"), {epnId}).toString() +
           QStringLiteral(" / ") +
           db.scalar(QStringLiteral("select EAT_Name from ExamAccTem where EAT_ID=?"), {eatId}).toString();
}

// The items and amounts of the pay rows `where` picks, "绩效工资=1200.00；…", for the audit
// trail; params start with the account set and the run.
QString payText(db::Database& db, const QString& where, const db::Params& params) {
    QStringList parts;
    // `where` is appended after the fixed conditions, so its placeholders follow the set and the
    // run in params. Type 0 and above leaves out the three total rows.
    for (const auto& r : db.select(QStringLiteral("select EEPD_EAIName,EEPD_Pay from ExamEmpPayData where EAT_ID=? and "
                                                  "EPN_ID=? and EEPD_EAIType>=0") +
                                       where + QStringLiteral(" order by EEPD_ID"),
                                   params))
        parts << QStringLiteral("%1=%2").arg(r.text(QStringLiteral("EEPD_EAIName")),
                                             r.money(QStringLiteral("EEPD_Pay")).toString());
    return parts.join(QStringLiteral("；"));
}

// The performance pay of members of one project. Statements are prepared once; grades by
// score, unit grades and rules are read once per run, as they do not change during it.
class AmountCalculator {
public:
    // level_ lists the employee's memberships with their levels, lowest level id first. object_
    // finds a scored object by class, project and EO_Accept: class 1 with the employee id for his
    // own result, class 0 with a unit id for his unit's result.
    AmountCalculator(db::Database& db, qint64 eifId)
        : db_(db), eifId_(eifId),
          level_(db.prepare(QStringLiteral(
              "select PayLevel.PL_ID,PL_IsOgn,PL_OgnLevel from PayLevel,ExamEmpAccTem where "
              "PayLevel.PL_ID=ExamEmpAccTem.PL_ID and ExamEmpAccTem.E_ID=? order by PayLevel.PL_ID"))),
          object_(db.prepare(QStringLiteral("select EO_Sum from ExamObject where EO_Class=? and "
                                            "EIF_ID=? and EO_Accept=? order by EO_ID"))) {}

    // Example: with an employee rule of 1.15 × 3333.30 for his grade and no unit part, parts holds
    // that one product, and PayAmount rounds 3833.295 to 3833.30.
    db::Money amount(qint64 eId) {
        const db::Rows levels = level_.fetchAll({eId});
        // Only the first membership row is used, so a member of sets at different levels is paid
        // by the lowest level id. With no membership at all he gets a default Money and no rule is
        // read.
        if (levels.empty()) return {};
        const db::Row& level = levels.front();
        const qint64 plId = level.id(QStringLiteral("PL_ID"));
        // Both parts are added as exact decimals and the sum rounded once to the cent.
        std::vector<PayPart> parts;
        // A missing result or rule adds nothing here, so the unit part alone can make up the pay.
        rule(false, plId, objectGrade(1, eId), parts);
        if (level.flag(QStringLiteral("PL_IsOgn"))) {
            // The unit is the employee's placement at the level's PL_OgnLevel. A result of 0 means
            // he has no unit there, and the unit part is skipped.
            const qint64 unit = unitOf(eId, level.integer(QStringLiteral("PL_OgnLevel")));
            if (unit > 0) {
                // Members of one unit share its grade, so the grade is read once per unit and kept
                // for the calculator's life.
                auto it = unitGrades_.find(unit);
                if (it == unitGrades_.end()) it = unitGrades_.emplace(unit, objectGrade(0, unit)).first;
                rule(true, plId, it->second, parts);
            }
        }
        return PayAmount(parts);
    }

private:
    // The grade of an object's final score, -1 when there is no object or no band holds the
    // rounded score.
    qint64 objectGrade(int objectClass, qint64 accept) {
        // When a project holds several objects for the same class and accept id, only the first by
        // EO_ID counts.
        const db::Rows rows = object_.fetchAll({objectClass, eifId_, accept});
        if (rows.empty()) return -1;
        // The score is rounded first, so all scores that round to the same integer share one
        // cached grade lookup.
        const int score = app::RoundGradeScore(rows.front().number(QStringLiteral("EO_Sum")));
        auto it = grades_.find(score);
        if (it == grades_.end()) it = grades_.emplace(score, app::GradeIdByScore(db_, score)).first;
        return it->second;
    }

    // The unit at `level` of the employee's placement; 0 when it does not reach that level.
    qint64 unitOf(qint64 eId, int level) {
        // Outside 0 to 10, no column name is formed and the employee counts as having no unit.
        if (level < 0 || level > 10) return 0;  // the column name comes from data: checked
        auto it = placement_.find(level);
        // One statement per level, prepared on first use and kept in placement_, since every
        // member at that level reads the same column.
        if (it == placement_.end())
            it = placement_
                     .emplace(level, db_.prepare(QStringLiteral("select ES_%1 as ES from EmpSys "
                                                                "where E_ID=?")
                                                     .arg(level)))
                     .first;
        const db::Rows rows = it->second.fetchAll({eId});
        // An employee without an EmpSys row also gets 0, and so no unit part.
        return rows.empty() ? 0 : rows.front().id(QStringLiteral("ES"));
    }

    // Adds coefficient × base of the first rule of the level for the grade, when there is one.
    void rule(bool unit, qint64 plId, qint64 gradeId, std::vector<PayPart>& parts) {
        if (gradeId < 0) return;
        // The key keeps employee and unit rules apart for the same level and grade.
        const auto key = std::make_tuple(unit, plId, gradeId);
        auto it = rules_.find(key);
        // An absent rule is cached as nullopt too, so it is not queried again for later members.
        if (it == rules_.end()) it = rules_.emplace(key, readRule(unit, plId, gradeId)).first;
        if (it->second) parts.push_back(*it->second);
    }

    std::optional<PayPart> readRule(bool unit, qint64 plId, qint64 gradeId) {
        const QString sql = unit ? QStringLiteral("select OP_Mod as M,OP_Num as N from OgnPay where "
                                                  "CMD_ID=? and PL_ID=? order by OP_ID")
                                 : QStringLiteral("select EP_Mod as M,EP_Num as N from EmpPay where "
                                                  "CMD_ID=? and PL_ID=? order by EP_ID");
        // With several rules for one grade and level, the lowest rule id is taken.
        const auto row = db_.selectOne(sql, {gradeId, plId});
        if (!row) return std::nullopt;
        return PayPart{row->number(QStringLiteral("M")), row->money(QStringLiteral("N"))};
    }

    db::Database& db_;
    qint64 eifId_;
    db::Statement level_;
    db::Statement object_;
    std::map<int, db::Statement> placement_;
    std::map<int, qint64> grades_;
    std::map<qint64, qint64> unitGrades_;
    std::map<std::tuple<bool, qint64, qint64>, std::optional<PayPart>> rules_;
};

// One member's pay rows and his performance pay, unless he is paid already or has left the
// set meanwhile. True when written.
struct MemberWriter {
    // The three statements and the calculator are built once per GeneratePay and reused for every
    // member and batch, so the calculator's caches span the whole run.
    db::Statement stillUnpaid;  // a member of the set without pay data of the run
    // Copies every item of the set, totals included, with its initial amount as the pay.
    db::Statement insertRows;
    // Sets the amount on the member's rows of the given item type.
    db::Statement setAmount;
    AmountCalculator amounts;
};

bool writeMember(db::Database& db, qint64 eatId, qint64 epnId, qint64 eId, MemberWriter& w) {
    // The five parameters follow the placeholders: member and set for the membership, then set,
    // run and member for the check that no pay rows exist yet. Read again under the batch's lock,
    // it skips a member who was paid or left the set after GeneratePay listed him.
    if (w.stillUnpaid.fetchAll({eId, eatId, eatId, epnId, eId}).empty()) return false;
    w.insertRows.execute({epnId, eId, eatId});
    // The amount is written only into rows of type PerformancePay. A set without such an item
    // keeps only the initial amounts.
    const db::Money amount = w.amounts.amount(eId);
    db::Statement& setAmount = w.setAmount;
    setAmount.execute({db.toBindable(QVariant::fromValue(amount)), eatId, epnId, eId,
                       int(PerformancePay)});
    return true;
}

}  // namespace

db::Money PerformancePayAmount(db::Database& db, qint64 eId, qint64 eifId) {
    // A fresh calculator, so nothing is cached between calls: each call reads the level, grades
    // and rules anew.
    return AmountCalculator(db, eifId).amount(eId);
}

std::vector<db::Money> PerformancePayAmounts(db::Database& db, qint64 eifId, const std::vector<qint64>& eIds) {
    // One calculator serves the whole list and shares its grade and rule caches. The result runs
    // parallel to eIds.
    AmountCalculator calculator(db, eifId);
    std::vector<db::Money> out;
    out.reserve(eIds.size());
    for (qint64 eId : eIds) out.push_back(calculator.amount(eId));
    return out;
}

qint64 GetOrCreatePayRun(db::Database& db, qint64 eifId, const QString& projectName) {
    qint64 id = 0;
    const auto find = [&] {
        return db.scalar(
                     QStringLiteral("select EPN_ID from ExamPayName where EIF_ID=? order by EPN_ID"),
                     {eifId})
            .toLongLong();
    };
    db::inTransaction(db, [&] {
        // The lock keeps two users from both finding no run and each inserting one for the same
        // project.
        lockForNameCheck(db, "ExamPayName");
        // If a project has several runs, the lowest EPN_ID is taken. A result of 0 is treated as
        // no run and leads to the insert.
        id = find();
        if (id == 0)
            id = db.insertReturning(
                QStringLiteral("insert into ExamPayName(EIF_ID,EIF_Name) values (?,?)"),
                {eifId, projectName}, QStringLiteral("EPN_ID"));
    });
    // Errors propagate as exceptions; inside GeneratePay the outer handlers report them.
    return id;
}

std::vector<PayRun> ListPayRuns(db::Database& db) {
    std::vector<PayRun> runs;
    for (const auto& r : db.select(
             QStringLiteral("select EPN_ID,EIF_ID,EIF_Name from ExamPayName order by EPN_ID")))
        runs.push_back({r.id(QStringLiteral("EPN_ID")), r.id(QStringLiteral("EIF_ID")),
                        r.text(QStringLiteral("EIF_Name"))});
    return runs;
}

QString nobodyToPayMessage() {
    return QStringLiteral("该帐套下本次考核没有需要下载工资的员工！");
}

QString paidMessage(int n) { return QStringLiteral("%1个员工绩效工资下载成功！").arg(n); }

GenerateOutcome GeneratePay(db::Database& db, qint64 eifId, const QString& projectName,
                            qint64 eatId, const GenerateOptions& options) {
    GenerateOutcome out;
    try {
        // The run is created before members are read, so even a call with nobody to pay leaves its
        // ExamPayName row.
        const qint64 epnId = GetOrCreatePayRun(db, eifId, projectName);
        std::vector<qint64> members;
        // Only members with no pay row at all in this run are listed. A member paid once is never
        // paid again by a later call, and a stopped run resumes with those left.
        for (const auto& r : db.select(
                 QStringLiteral("select E_ID from ExamEmpAccTem where EAT_ID=? and E_ID not in "
                                "(select distinct E_ID from ExamEmpPayData where EAT_ID=? and "
                                "EPN_ID=?) order by E_ID"),
                 {eatId, eatId, epnId}))
            members.push_back(r.id(QStringLiteral("E_ID")));
        // total counts the members listed now. Some may be skipped later, so paid can end below
        // total.
        out.total = int(members.size());
        if (members.empty()) {
            out.nobody = true;
            out.message = nobodyToPayMessage();
            return out;
        }
        // The items are read again in each member's transaction: an item added meanwhile
        // reaches the members written after it, never half a member.
        MemberWriter writer{
            db.prepare(QStringLiteral(
                "select E_ID from ExamEmpAccTem where E_ID=? and EAT_ID=? and not exists "
                "(select 1 from ExamEmpPayData where EAT_ID=? and EPN_ID=? and E_ID=?)")),
            db.prepare(QStringLiteral(
            "insert into ExamEmpPayData(EPN_ID,EAT_ID,E_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,"
            "EEPD_Pay) select cast(? as integer),EAT_ID,cast(? as integer),EAI_ID,EAI_Name,"
            "EAI_Type,EAI_Initialize from ExamAccItems where EAT_ID=? order by EAI_ID")),
            db.prepare(QStringLiteral(
                "update ExamEmpPayData set EEPD_Pay=? where EAT_ID=? and EPN_ID=? and E_ID=? and "
                "EEPD_EAIType=?")),
            AmountCalculator(db, eifId)};
        // Members are written in batches of about a fifth of a second, one transaction each,
        // every member inside a savepoint of his own: a failure takes back only the member
        // being written, and the members before it keep their pay.
        size_t index = 0;
        while (index < members.size()) {
            QString failure;
            bool stop = false;
            int batchPaid = 0;
            // A batch holds at least one member and ends once about 200 ms have passed, so
            // progress is reported and other writers get the lock between commits.
            QElapsedTimer batch;
            batch.start();
            db::inTransaction(db, [&] {
                    // Another user may pay the same members: checked again under the lock.
                    lockForNameCheck(db, "ExamEmpPayData");
                    do {
                        const qint64 eId = members[index];
                        // The savepoint name is reused: each one is released or rolled back before
                        // the next member starts.
                        db.exec(QStringLiteral("savepoint pay_member"));
                        try {
                            // memberWritten runs before the batch commits, so a member it reports
                            // is kept only if that commit succeeds.
                            if (writeMember(db, eatId, epnId, eId, writer)) {
                                if (options.memberWritten) options.memberWritten(eId);
                                ++batchPaid;
                            }
                            db.exec(QStringLiteral("release savepoint pay_member"));
                        } catch (const db::DbError& e) {
                            // Rolling back to the savepoint drops only this member's rows.
                            // Returning lets the transaction commit the batch's earlier members,
                            // and index stays on the failed member.
                            db.exec(QStringLiteral("rollback to savepoint pay_member"));
                            failure = e.text();
                            return;
                        } catch (const std::exception& e) {
                            db.exec(QStringLiteral("rollback to savepoint pay_member"));
                            failure = QString::fromUtf8(e.what());
                            return;
                        }
                        // index also moves past skipped members, so progress counts members
                        // handled, not members paid.
                        ++index;
                        const int done = int(index);
                        // A false from the progress callback stops after the current member, but
                        // not after the last one, so a finished run is never reported as stopped.
                        if (options.progress && !options.progress(done, out.total) &&
                            done < out.total) {
                            stop = true;
                            return;
                        }
                    } while (index < members.size() && batch.elapsed() < 200);
                    // The audit row is written only when the batch reaches its end and paid
                    // someone. It records how many this batch paid and how far the whole run has
                    // come.
                    if (batchPaid > 0)
                        db::audit::record(db, {db::audit::Kind::PayGenerated, epnId, payRunLabel(db, epnId, eatId), {},
                                               QStringLiteral("%1人").arg(batchPaid),
                                               QStringLiteral("本次共%1人，已完成%2人").arg(out.total).arg(index)});
            });  // a failed commit throws: nothing of the batch was kept, reported below
            // Added only once the transaction has returned, so paid never counts members of a
            // batch whose commit failed.
            out.paid += batchPaid;
            if (!failure.isEmpty()) {
                out.ok = false;
                out.message = QStringLiteral("下载失败：%1").arg(failure);
                return out;
            }
            // Example: of 120 members listed, the user stops after the 45th. The message reports
            // those of the 45 actually written, and a later call lists only the members still
            // unpaid.
            if (stop) {
                out.stopped = true;
                out.message = QStringLiteral("已停止：%1个员工绩效工资已下载，再次下载可继续。")
                                  .arg(out.paid);
                return out;
            }
        }
        out.message = paidMessage(out.paid);
    } catch (const db::DbError& e) {
        out.ok = false;
        out.message = QStringLiteral("下载失败：%1").arg(e.text());
    } catch (const std::exception& e) {
        out.ok = false;
        out.message = QStringLiteral("下载失败：%1").arg(QString::fromUtf8(e.what()));
    }
    return out;
}

// A transaction only so that the audit row goes in with the deletion.
db::Outcome DeleteEmployeePay(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId) {
    // The old amounts are read before the delete so that the audit row can show them. Nothing is
    // audited when no row matched.
    return db::tryInTransaction(db, QStringLiteral("删除失败！"), [&] {
        // The params follow payText's order: set, run, then the member for the appended condition.
        const QString was = payText(db, QStringLiteral(" and E_ID=?"), {eatId, epnId, eId});
        if (db.exec(QStringLiteral("delete from ExamEmpPayData where E_ID=? and EAT_ID=? and EPN_ID=?"),
                    {eId, eatId, epnId}) > 0)
            db::audit::record(db, {db::audit::Kind::EmployeePayDeleted, eId,
                                   db::audit::employeeLabel(db, eId) + QLatin1Char(' ') + payRunLabel(db, epnId, eatId),
                                   was, {}, {}});
    });
}

db::Outcome DeletePaySheet(db::Database& db, qint64 epnId, qint64 eatId) {
    return db::tryInTransaction(db, QStringLiteral("删除失败！"), [&] {
        // Counted before the delete, for the audit text.
        const int people = db.scalar(QStringLiteral("select count(distinct E_ID) from ExamEmpPayData where EAT_ID=? and "
                                                    "EPN_ID=?"),
                                     {eatId, epnId})
                               .toInt();
        // Deleting an empty sheet succeeds without an audit row.
        if (db.exec(QStringLiteral("delete from ExamEmpPayData where EAT_ID=? and EPN_ID=?"), {eatId, epnId}) > 0)
            db::audit::record(db, {db::audit::Kind::PaySheetDeleted, epnId, payRunLabel(db, epnId, eatId),
                                   QStringLiteral("%1人").arg(people), {}, {}});
    });
}

std::vector<PayCardLine> LoadPayCard(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId) {
    std::vector<PayCardLine> lines;
    // Total rows (negative types) are left out, and lines follow the item id.
    for (const auto& r : db.select(
             QStringLiteral("select EEPD_ID,EAI_ID,EEPD_EAIName,EEPD_EAIType,EEPD_Pay from "
                            "ExamEmpPayData where EAT_ID=? and EPN_ID=? and E_ID=? and "
                            "EEPD_EAIType>=0 order by EAI_ID"),
             {eatId, epnId, eId}))
        lines.push_back({r.id(QStringLiteral("EEPD_ID")), r.id(QStringLiteral("EAI_ID")),
                         r.text(QStringLiteral("EEPD_EAIName")),
                         r.integer(QStringLiteral("EEPD_EAIType")),
                         r.money(QStringLiteral("EEPD_Pay"))});
    return lines;
}

db::Outcome SavePayCard(db::Database& db, qint64 epnId, qint64 eatId, qint64 eId,
                        const std::vector<PayCardLine>& lines) {
    return db::tryInTransaction(db, QStringLiteral("保存失败！"), [&] {
        // The amounts before, read on the locked rows, for the audit trail.
        QHash<qint64, std::pair<QString, db::Money>> before;
        // The lock keeps another save from changing these amounts between this read and the
        // updates below.
        for (const auto& r : db.select(QStringLiteral("select EEPD_ID,EEPD_EAIName,EEPD_Pay from ExamEmpPayData where "
                                                      "EAT_ID=? and EPN_ID=? and E_ID=? and EEPD_EAIType>=0 order by "
                                                      "EEPD_ID") +
                                           db.forUpdate(),
                                       {eatId, epnId, eId}))
            before.insert(r.id(QStringLiteral("EEPD_ID")),
                          {r.text(QStringLiteral("EEPD_EAIName")), r.money(QStringLiteral("EEPD_Pay"))});
        db::Statement update = db.prepare(QStringLiteral(
            "update ExamEmpPayData set EEPD_Pay=? where EEPD_ID=? and EAT_ID=? and EPN_ID=? and "
            "E_ID=? and EEPD_EAIType>=0"));
        QStringList was, now;
        for (const auto& line : lines) {
            // The update repeats the member, run, set and non-total conditions, so a line whose
            // row id belongs elsewhere or to a total changes nothing and is skipped.
            if (update.execute({db.toBindable(QVariant::fromValue(line.amount)), line.rowId, eatId, epnId, eId}) == 0)
                continue;
            const auto old = before.constFind(line.rowId);
            // A line with an unchanged amount is still written but stays out of the audit.
            if (old == before.cend() || old->second == line.amount) continue;
            // Item names come from the stored rows, not from the lines passed in.
            was << QStringLiteral("%1=%2").arg(old->first, old->second.toString());
            now << QStringLiteral("%1=%2").arg(old->first, line.amount.toString());
        }
        // No audit row is written when no amount changed.
        if (!was.isEmpty())
            db::audit::record(db, {db::audit::Kind::PayCardEdited, eId,
                                   db::audit::employeeLabel(db, eId) + QLatin1Char(' ') + payRunLabel(db, epnId, eatId),
                                   was.join(QStringLiteral("；")), now.join(QStringLiteral("；")), {}});
    });
}

}  // namespace zelta::pay
