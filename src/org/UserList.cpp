/*
 * Builds the id query behind the permission window's employee list. ListUserIds turns a tree node
 * and a UserListFilter into one select over V_EmpDirectory or V_User: each filter that is set adds
 * one where-condition and its bound values, and all conditions are joined with "and".
 * passwordsKnown decides whether the no-password filter can be served at all. userColumnsSelect is
 * the follow-up select that fetches the shown columns for the ids returned.
 */
#include "org/UserList.h"

#include <QStringList>

#include "db/ServerRoles.h"
#include "db/SqlValue.h"
#include "org/OrgPeople.h"

namespace zelta::org {

// The no-password filter can be served only when db::roles::active reports false.
bool passwordsKnown(db::Database& db) {
    return !db::roles::active(db);
}

UserListResult ListUserIds(db::Database& db, const TreeNode& node, const UserListFilter& f) {
    UserListResult result;
    // Refused before any query runs: the message is set and ids stay empty, so the caller can show
    // why nothing was listed.
    if (f.noPassword && !passwordsKnown(db)) {
        result.message = QStringLiteral("密码由数据库服务器保管，无法列出未设密码的员工。");
        return result;
    }
    QStringList where;
    db::Params params;
    QString from;
    if (f.suspended) {
        // Suspension removed their placement and login: they are found by state alone.
        from = QStringLiteral("V_EmpDirectory");
        where << QStringLiteral("E_State=1");
    } else {
        from = QStringLiteral("V_User");
        const QString placed = placedUnderCondition(node.idClass, node.level);
        // An empty condition means the node's class places no one, and a root-class node not at
        // level 0 is not listed either. Both return an empty result with no message.
        if (placed.isEmpty() || (node.idClass == RootNode && node.level != 0)) return result;
        where << placed;
        // The placeholders are positional, so values must be appended in the same order as their
        // conditions: node id, action, scope, then the three text patterns.
        params << node.id;
    }
    if (f.action >= 0) {
        where << QStringLiteral(
            "E_ID in (select E_ID from UserRight where F_Actions=? and UR_IsRight<>0)");
        params << f.action;
    }
    if (f.scope != 0) {
        // A login row without a scope counts as personal, as at login.
        where << QStringLiteral(
            "E_ID in (select E_ID from UserTable where coalesce(UR_DBRight,1)=?)");
        params << f.scope;
    }
    if (f.noPassword)
        where << QStringLiteral(
            "E_ID in (select E_ID from UserTable where U_Pwd is null or U_Pwd='')");
    // Surrounding blanks are dropped, so " ab " searches for "ab". The same pattern is bound three
    // times, once each for name, staff number and login name.
    if (const QString text = f.text.trimmed(); !text.isEmpty()) {
        const QString pattern = db::likeContainsPattern(text);
        where << QStringLiteral("(%1 or %2 or E_ID in (select E_ID from UserTable where %3))")
                     .arg(db::likeContains(QStringLiteral("E_Name")),
                          db::likeContains(QStringLiteral("E_Num")),
                          db::likeContains(QStringLiteral("U_Name")));
        params << pattern << pattern << pattern;
    }
    // The where list is never empty here, because either branch above adds a term. The join
    // therefore never leaves a bare "where".
    QSqlQuery q = db.run(QStringLiteral("select E_ID from %1 where %2 order by E_ID")
                             .arg(from, where.join(QStringLiteral(" and "))),
                         params);
    while (q.next()) result.ids.push_back(q.value(0).toLongLong());
    return result;
}

// The caller puts the bound ids' placeholders in for %1. The left join keeps employees without a
// UserTable row, and their scope caption comes back null.
QString userColumnsSelect() {
    return QStringLiteral(
        "select "
        "V_EmpDirectory.E_ID,UserTable.UR_DBRightName,V_EmpDirectory.E_Name,V_EmpDirectory.E_Num,"
        "V_EmpDirectory.E_Admin,V_EmpDirectory.E_Dpt,V_EmpDirectory.E_Post from V_EmpDirectory "
        "left join "
        "UserTable on UserTable.E_ID=V_EmpDirectory.E_ID where V_EmpDirectory.E_ID in (%1) "
        "order by V_EmpDirectory.E_ID");
}

}  // namespace zelta::org
