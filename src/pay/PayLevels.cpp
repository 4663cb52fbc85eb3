/*
 * Keeps the pay levels and their per-grade rules in the database. Creating a level inserts its row
 * plus one EmpPay row and one OgnPay row for each grade of the active grade template, so the rules
 * window has a rule to edit for every grade. SavePayRules only updates those existing rows. Name
 * checks run under lockForNameCheck in the same transaction as the write that follows, and each
 * operation is one transaction, so a failure leaves nothing half done.
 */
#include "pay/PayLevels.h"

#include "db/Transaction.h"

namespace zelta::pay {

namespace {

// Add and rename report a duplicate with different texts. Any other failure of create or delete
// shows kFailed, while rename and save show the database's own error text.
const QString kDuplicateOnAdd = QStringLiteral("新建失败：级别有重复！");
const QString kDuplicateOnRename = QStringLiteral("修改失败：级别有重复！");
const QString kFailed = QStringLiteral("操作失败!");

// Shared by ListPayLevels and LoadPayRules so that both fill a PayLevel from the same four
// columns.
PayLevel levelFromRow(const db::Row& r) {
    PayLevel l;
    l.id = r.id(QStringLiteral("PL_ID"));
    l.name = r.text(QStringLiteral("PL_Name"));
    l.isOgn = r.flag(QStringLiteral("PL_IsOgn"));
    l.ognLevel = r.integer(QStringLiteral("PL_OgnLevel"));
    return l;
}

// True when another level (not `exceptId`) already carries `name`. Runs inside the writing
// transaction after lockForNameCheck.
bool nameTaken(db::Database& db, const QString& name, qint64 exceptId) {
    // Rename passes the level's own id, so a level may keep its current name; create passes 0.
    return db.scalar(QStringLiteral("select count(*) from PayLevel where PL_Name=? and PL_ID<>?"),
                     {name, exceptId})
               .toInt() > 0;
}

// The rules of one level for the grades of the active grade template. The active template
// is matched with "in", so a database that (wrongly) holds two active templates still lists
// rather than failing.
std::vector<PayRule> loadRules(db::Database& db, qint64 plId, bool unit) {
    // Both queries alias their columns to RuleId, Coefficient and Base, so the one reader below
    // fills a PayRule from either table. Rules come in grade id order, then rule id order.
    const QString sql =
        unit ? QStringLiteral(
                   "select OgnPay.OP_ID as RuleId,CMDetail.CMD_ID,CMDetail.CMD_Name,"
                   "OgnPay.OP_Mod as Coefficient,OgnPay.OP_Num as Base from CMDetail,OgnPay "
                   "where CMDetail.CMD_ID=OgnPay.CMD_ID and CMDetail.CM_ID in (select CM_ID from "
                   "CompanyModel where CM_Flag=1) and OgnPay.PL_ID=? order by "
                   "CMDetail.CMD_ID,OgnPay.OP_ID")
             : QStringLiteral(
                   "select EmpPay.EP_ID as RuleId,CMDetail.CMD_ID,CMDetail.CMD_Name,"
                   "EmpPay.EP_Mod as Coefficient,EmpPay.EP_Num as Base from CMDetail,EmpPay "
                   "where CMDetail.CMD_ID=EmpPay.CMD_ID and CMDetail.CM_ID in (select CM_ID from "
                   "CompanyModel where CM_Flag=1) and EmpPay.PL_ID=? order by "
                   "CMDetail.CMD_ID,EmpPay.EP_ID");
    std::vector<PayRule> out;
    for (const db::Row& r : db.select(sql, {plId})) {
        PayRule p;
        p.id = r.id(QStringLiteral("RuleId"));
        p.gradeId = r.id(QStringLiteral("CMD_ID"));
        p.gradeName = r.text(QStringLiteral("CMD_Name"));
        p.coefficient = r.number(QStringLiteral("Coefficient"));
        p.base = r.money(QStringLiteral("Base"));
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

std::vector<PayLevel> ListPayLevels(db::Database& db) {
    std::vector<PayLevel> out;
    for (const db::Row& r : db.select(QStringLiteral("select * from PayLevel order by PL_ID")))
        out.push_back(levelFromRow(r));
    return out;
}

PayOutcome CreatePayLevel(db::Database& db, const QString& name) {
    // Only an empty name is refused, and it is refused before any transaction opens; a name of
    // spaces is stored as given.
    if (name.isEmpty()) return PayOutcome::failure(QStringLiteral("级别名称不能为空！"));
    PayOutcome done;
    try {
        db::inTransaction(db, [&] {
            lockForNameCheck(db, "PayLevel");
            // Returning from the lambda leaves the transaction with nothing written, and done
            // carries the duplicate message out.
            if (nameTaken(db, name, 0)) {
                done = PayOutcome::failure(kDuplicateOnAdd);
                return;
            }
            // The new id is returned through done and is bound into both rule inserts below.
            done.id = db.insertReturning(QStringLiteral("insert into PayLevel(PL_Name) values (?)"),
                                         {name}, QStringLiteral("PL_ID"));
            const QString activeGrades = QStringLiteral(
                " from CMDetail where CMDetail.CM_ID in (select CM_ID from CompanyModel where "
                "CM_Flag=1)");
            // The id is cast to integer so that the placeholder in the select list has a type.
            // Coefficient and base are not set here.
            db.exec(QStringLiteral(
                        "insert into EmpPay(PL_ID,CMD_ID) select cast(? as integer),CMD_ID") +
                        activeGrades,
                    {done.id});
            db.exec(QStringLiteral(
                        "insert into OgnPay(PL_ID,CMD_ID) select cast(? as integer),CMD_ID") +
                        activeGrades,
                    {done.id});
        });
    } catch (const db::DbError&) {
        // Any database error, including a failed commit, drops the id and reports only the generic
        // text.
        return PayOutcome::failure(kFailed);
    }
    return done;
}

db::Outcome DeletePayLevel(db::Database& db, qint64 plId) {
    try {
        db::inTransaction(db, [&] {
            // The level row, its rules and its memberships go together. A level that no longer
            // exists still reports success, because no affected-row count is checked.
            db.exec(QStringLiteral("delete from PayLevel where PL_ID=?"), {plId});
            db.exec(QStringLiteral("delete from EmpPay where PL_ID=?"), {plId});
            db.exec(QStringLiteral("delete from OgnPay where PL_ID=?"), {plId});
            // Its employees leave their account sets: they cannot be paid without a level.
            db.exec(QStringLiteral("delete from ExamEmpAccTem where PL_ID=?"), {plId});
        });
    } catch (const db::DbError&) {
        return db::Outcome::failure(kFailed);
    }
    return db::Outcome::success();
}

db::Outcome RenamePayLevel(db::Database& db, qint64 plId, const QString& name) {
    if (name.isEmpty()) return db::Outcome::failure(QStringLiteral("级别名称不能为空！"));
    db::Outcome done;
    try {
        db::inTransaction(db, [&] {
            lockForNameCheck(db, "PayLevel");
            if (nameTaken(db, name, plId)) {
                done = db::Outcome::failure(kDuplicateOnRename);
                return;
            }
            // Zero rows updated means the level was deleted meanwhile.
            if (db.exec(QStringLiteral("update PayLevel set PL_Name=? where PL_ID=?"),
                        {name, plId}) == 0)
                done = db::Outcome::failure(QStringLiteral("该级别已不存在！"));
        });
    } catch (const db::DbError& e) {
        return db::Outcome::failure(e.text());
    }
    return done;
}

std::optional<PayLevelRules> LoadPayRules(db::Database& db, qint64 plId) {
    // Without the level row there is nothing to show. A level with no rules for the active
    // template's grades yields empty lists.
    const auto row = db.selectOne(QStringLiteral("select * from PayLevel where PL_ID=?"), {plId});
    if (!row) return std::nullopt;
    PayLevelRules out;
    out.level = levelFromRow(*row);
    out.employee = loadRules(db, plId, false);
    out.unit = loadRules(db, plId, true);
    return out;
}

db::Outcome SavePayRules(db::Database& db, const PayLevelRules& rules) {
    // Checked before the transaction, so an out-of-range unit level writes nothing.
    if (rules.level.ognLevel < 0 || rules.level.ognLevel > kMaxOgnLevel)
        return db::Outcome::failure(QStringLiteral("机构层次必须在 0 到 10 之间！"));
    db::Outcome done;
    try {
        db::inTransaction(db, [&] {
            // When the level is gone, returning here skips every rule update.
            if (db.exec(
                    QStringLiteral("update PayLevel set PL_IsOgn=?,PL_OgnLevel=? where PL_ID=?"),
                    {db::yesNo(rules.level.isOgn), rules.level.ognLevel, rules.level.id}) == 0) {
                done = db::Outcome::failure(QStringLiteral("该级别已不存在！"));
                return;
            }
            // Prepared once and executed per rule. Because PL_ID is in the condition, a rule id
            // from another level matches no row and is passed over silently, as is a rule deleted
            // meanwhile.
            db::Statement emp = db.prepare(
                QStringLiteral("update EmpPay set EP_Mod=?,EP_Num=? where EP_ID=? and PL_ID=?"));
            for (const PayRule& r : rules.employee)
                emp.execute({r.coefficient, QVariant::fromValue(r.base), r.id, rules.level.id});
            db::Statement unit = db.prepare(
                QStringLiteral("update OgnPay set OP_Mod=?,OP_Num=? where OP_ID=? and PL_ID=?"));
            for (const PayRule& r : rules.unit)
                unit.execute({r.coefficient, QVariant::fromValue(r.base), r.id, rules.level.id});
        });
    } catch (const db::DbError& e) {
        return db::Outcome::failure(e.text());
    }
    return done;
}

}  // namespace zelta::pay
