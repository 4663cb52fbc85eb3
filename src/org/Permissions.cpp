#include "org/Permissions.h"

#include "db/Transaction.h"
#include "org/StaffAccounts.h"

namespace zelta::org {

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
    if (eIds.isEmpty() || actions.isEmpty()) return db::Outcome::success();
    return db::tryInTransaction(db, grant ? QStringLiteral("设置权限失败！") : QStringLiteral("取消权限失败！"), [&] {
        db::Statement st = db.prepare(QStringLiteral("update UserRight set UR_IsRight=? where E_ID=? and F_Actions=?"));
        for (qint64 eId : eIds)
            for (int action : actions) st.execute({db::yesNo(grant), eId, action});
    });
}

db::Outcome SetDataScope(db::Database& db, const QList<qint64>& eIds, int scope) {
    if (scope < 1 || scope > 3) return db::Outcome::failure(QStringLiteral("数据权限只能是个人、本机构或全局。"));
    if (eIds.isEmpty()) return db::Outcome::success();
    return db::tryInTransaction(db, QStringLiteral("设置数据权限失败！"), [&] {
        for (qint64 eId : eIds) setDataScope(db, eId, scope);
    });
}

}  // namespace zelta::org
