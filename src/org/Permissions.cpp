/*
 * Manages employees' action rights, data scope and passwords. Each batch change runs in one
 * transaction through tryInTransaction, so a failure leaves nothing written, and each real change
 * leaves an audit record. ListActions lists every action from Functions, and ReadUserRights lists
 * one employee's UserRight rows; SetActionRights writes those rows. ResetPasswordOfLogin turns a
 * login name into an E_ID and hands over to ResetPasswords.
 */
#include "org/Permissions.h"

#include "db/AuditTrail.h"
#include "db/PasswordHash.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
#include "org/StaffAccounts.h"

namespace zelta::org {

namespace {

// The password itself is never recorded.
void recordReset(db::Database& db, qint64 eId) {
    // The record has no old value; the fixed note stands as the new value beside the employee's
    // label.
    db::audit::record(db, {db::audit::Kind::PasswordReset, eId, db::audit::employeeLabel(db, eId), {},
                           QStringLiteral("一次性密码，下次登录时须修改"), {}});
}

}  // namespace

// There is one item per distinct F_Actions, and min(F_Name) picks a single name when several
// Functions rows share an action. The flag is false because no user is involved.
std::vector<UserRightItem> ListActions(db::Database& db) {
    std::vector<UserRightItem> items;
    for (const db::Row& r : db.select(QStringLiteral("select F_Actions,min(F_Name) as F_Name from Functions "
                                                     "group by F_Actions order by F_Actions")))
        items.push_back({r.text(QStringLiteral("F_Name")), r.integer(QStringLiteral("F_Actions")), false});
    return items;
}

// An employee without UserRight rows gets an empty list; otherwise the rows come in F_Actions
// order.
std::vector<UserRightItem> ReadUserRights(db::Database& db, qint64 eId) {
    std::vector<UserRightItem> items;
    for (const db::Row& r : db.select(QStringLiteral("select F_Name,F_Actions,UR_IsRight from UserRight where E_ID=? "
                                                     "order by F_Actions"),
                                      {eId})) {
        items.push_back({r.text(QStringLiteral("F_Name")), r.integer(QStringLiteral("F_Actions")),
                         r.flag(QStringLiteral("UR_IsRight"))});
    }
    return items;
}

db::Outcome SetActionRights(db::Database& db, const QList<qint64>& eIds, const QList<int>& actions,
                            bool grant) {
    // An empty employee or action list succeeds without opening a transaction.
    if (eIds.isEmpty() || actions.isEmpty()) return db::Outcome::success();
    return db::tryInTransaction(db, grant ? QStringLiteral("设置权限失败！") : QStringLiteral("取消权限失败！"), [&] {
        db::Statement st = db.prepare(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=? and F_Actions=?"));
        for (qint64 eId : eIds) {
            // The rights that really change, read on the locked rows, for the audit trail.
            QStringList changed;
            // An action counts as changed only when its stored flag differs from `grant`. A name
            // is listed once even if two requested rows carry it.
            for (const db::Row& r : db.select(QStringLiteral("select F_Actions,F_Name,UR_IsRight from UserRight "
                                                             "where E_ID=? order by F_Actions") +
                                                  db.forUpdate(),
                                              {eId}))
                if (actions.contains(r.integer(QStringLiteral("F_Actions"))) &&
                    r.flag(QStringLiteral("UR_IsRight")) != grant && !changed.contains(r.text(QStringLiteral("F_Name"))))
                    changed << r.text(QStringLiteral("F_Name"));
            // Every requested action is written, changed or not, but only existing UserRight rows
            // are updated, so an action without a row stays absent.
            for (int action : actions) st.execute({db::yesNo(grant), eId, action});
            // When no flag really changed, the updates still ran but no audit record is written.
            if (changed.isEmpty()) continue;
            const QString names = changed.join(QStringLiteral("、"));
            const QString on = QStringLiteral("有权限：") + names, off = QStringLiteral("无权限：") + names;
            // Granting records the "off" text as the old state and the "on" text as the new one;
            // revoking records the reverse.
            db::audit::record(db, {db::audit::Kind::RightsChanged, eId, db::audit::employeeLabel(db, eId),
                                   grant ? off : on, grant ? on : off, {}});
        }
    });
}

db::Outcome SetDataScope(db::Database& db, const QList<qint64>& eIds, int scope) {
    // This check comes before the empty-list shortcut, so a scope outside 1..3 fails even with no
    // employees.
    if (scope < 1 || scope > 3) return db::Outcome::failure(QStringLiteral("数据权限只能是个人、本机构或全局。"));
    if (eIds.isEmpty()) return db::Outcome::success();
    return db::tryInTransaction(db, QStringLiteral("设置数据权限失败！"), [&] {
        for (qint64 eId : eIds) {
            const auto before = db.selectOne(
                QStringLiteral("select UR_DBRight from UserTable where E_ID=? order by E_ID") + db.forUpdate(), {eId});
            setDataScope(db, eId, scope);
            // An employee without a UserTable row, or whose scope was already `scope`, gets no
            // audit record.
            if (before && before->integer(QStringLiteral("UR_DBRight")) != scope)
                db::audit::record(db, {db::audit::Kind::DataScopeChanged, eId, db::audit::employeeLabel(db, eId),
                                       dataScopeName(before->integer(QStringLiteral("UR_DBRight"))),
                                       dataScopeName(scope), {}});
        }
    });
}

db::Outcome ResetPasswords(db::Database& db, const QList<qint64>& eIds, const QString& password) {
    // The normalized form is checked, so a password that normalizes to empty is refused before any
    // employee is touched.
    if (db::normalizedPassword(password).isEmpty())
        return db::Outcome::failure(QStringLiteral("重置失败：密码不能为空！"));
    if (eIds.isEmpty()) return db::Outcome::success();
    QStringList skipped;
    const db::Outcome o = db::tryInTransaction(db, QStringLiteral("重置失败："), [&] {
        // Clearing here keeps only the names from the run of the body whose outcome is returned.
        skipped.clear();
        // When the server keeps logins, an employee whose login cannot be set is skipped by name
        // rather than failing the whole batch.
        if (db::roles::active(db)) {
            // The server keeps the password; the table only marks that it must be changed.
            for (qint64 eId : eIds) {
                if (!db::roles::setLoginPassword(db, eId, db::normalizedPassword(password), true))
                    skipped << db.scalar(QStringLiteral("select E_Name from V_EmpDirectory where E_ID=?"), {eId}).toString();
                else
                    recordReset(db, eId);
            }
            return;
        }
        // One hash for all: Argon2id is slow by design, and they share the password anyway.
        const QString hash = db::hashOneTimePassword(password);
        for (qint64 eId : eIds) {
            // Zero updated rows means the employee has no UserTable row. He is named as skipped
            // and gets no audit record.
            if (db.exec(QStringLiteral("update UserTable set U_Pwd=? where E_ID=?"), {hash, eId}) == 0)
                skipped << db.scalar(QStringLiteral("select E_Name from V_EmpDirectory where E_ID=?"), {eId}).toString();
            else
                recordReset(db, eId);
        }
    });
    // A failed transaction returns its own failure and drops the skipped names.
    if (!o) return o;
    // Skipped employees do not make the call fail; it succeeds with a message naming them.
    if (!skipped.isEmpty())
        return db::Outcome::success(QStringLiteral("以下员工没有登录账号，未重置：%1").arg(skipped.join(QStringLiteral("、"))));
    return db::Outcome::success();
}

db::Outcome ResetPasswordOfLogin(db::Database& db, const QString& login, const QString& password) {
    // The match ignores case on the trimmed name. When several rows match, the lowest E_ID wins.
    const QVariant eId = db.scalar(
        QStringLiteral("select E_ID from UserTable where lower(U_Name)=lower(?) order by E_ID"), {login.trimmed()});
    if (!eId.isValid())
        return db::Outcome::failure(QStringLiteral("重置失败：没有登录名为“%1”的账号。").arg(login.trimmed()));
    return ResetPasswords(db, {eId.toLongLong()}, password);
}

}  // namespace zelta::org
