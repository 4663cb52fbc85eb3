/*
 * Writes the account side of an employee: his EmpSys placement row, his UserTable login row with
 * one UserRight row per action in Functions, his data scope and his password. AccountWriter
 * prepares its three inserts once and reuses them, while writePlacement and createLogin each build
 * a throwaway writer for one row. Whether logins are server roles is read once when a writer is
 * built. When they are, login also syncs the role, and setPassword gives the password to the role
 * instead of the table.
 */
#include "org/StaffAccounts.h"

#include <QStringList>

#include "db/PasswordHash.h"
#include "db/ServerRoles.h"
#include "db/SqlValue.h"

namespace zelta::org {

// Any scope other than 2 or 3, including 0 or an unknown number, gets the caption of scope 1.
QString dataScopeName(int scope) {
    switch (scope) {
        case 2: return QStringLiteral("本机构");
        case 3: return QStringLiteral("全局");
        default: return QStringLiteral("个人");
    }
}

AccountWriter::AccountWriter(db::Database& db)
    : db_(db),
      serverRoles_(db::roles::active(db)),
      placement_(db.prepare(QStringLiteral(
          "insert into EmpSys(E_ID,ES_0,ES_1,ES_2,ES_3,ES_4,ES_5,ES_6,ES_7,ES_8,ES_9,ES_10,ES_Post) "
          "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"))),
      login_(db.prepare(
          QStringLiteral("insert into UserTable(E_ID,U_Name) select E_ID,E_Num from Employee where E_ID=?"))),
      rights_(db.prepare([&db] {
          // The one list of the actions a new login may run.
          QStringList granted;
          // With kDefaultGrantedActions {11, 12, 13} the clause reads "F_Actions in (11,12,13)",
          // so those rows get the yes value and every other action the no value.
          for (int a : kDefaultGrantedActions) granted << QString::number(a);
          return QStringLiteral("insert into UserRight(E_ID,F_Name,F_Actions,UR_IsRight) "
                                "select cast(? as integer),F_Name,F_Actions,case when F_Actions in (%1) "
                                "then %2 else %3 end from Functions order by F_Actions")
              .arg(granted.join(QLatin1Char(',')))
              .arg(db::yesNo(true))
              .arg(db::yesNo(false));
      }())) {}

// The statement has thirteen marks: the id, then eleven ES values taken from p.es in order, then
// the post.
void AccountWriter::placement(qint64 eId, const Placement& p) {
    db::Params params{eId};
    for (qint64 v : p.es) params << v;
    params << p.post;
    placement_.execute(params);
}

void AccountWriter::login(qint64 eId) {
    // The staff number is copied from the Employee row, so that row must exist first; without it
    // the select yields nothing and no login row is inserted.
    login_.execute({eId});
    rights_.execute({eId});
    if (serverRoles_) db::roles::syncLogin(db_, eId);
}

void writePlacement(db::Database& db, qint64 eId, const Placement& p) { AccountWriter(db).placement(eId, p); }

void createLogin(db::Database& db, qint64 eId) { AccountWriter(db).login(eId); }

void grantAllRights(db::Database& db, qint64 eId) {
    // Only rows that already exist are updated, so an employee without rights rows still has none
    // afterwards.
    db.exec(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=?"), {db::yesNo(true), eId});
}

void setDataScope(db::Database& db, qint64 eId, int scope) {
    db.exec(QStringLiteral("update UserTable set UR_DBRight=?, UR_DBRightName=? where E_ID=?"),
            {scope, dataScopeName(scope), eId});
}

void setPassword(db::Database& db, qint64 eId, const QString& password) {
    if (db::roles::active(db)) {
        // A new role has no password yet; an empty one leaves it so.
        if (!db::normalizedPassword(password).isEmpty())
            db::roles::setLoginPassword(db, eId, db::normalizedPassword(password), false);
        return;
    }
    const QString hash = db::hashPassword(password);
    db.exec(QStringLiteral("update UserTable set U_Pwd=? where E_ID=?"),
            {hash.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(hash), eId});
}

}  // namespace zelta::org
