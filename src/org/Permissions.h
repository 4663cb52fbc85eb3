#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "db/Database.h"

namespace zelta::org {

// One action right of an employee, as the permission window lists it.
struct UserRightItem {
    QString name;     // F_Name
    int action = 0;   // F_Actions
    bool granted = false;
};

// The actions a right can be given for (Functions), in action order; `granted` unused.
std::vector<UserRightItem> ListActions(db::Database& db);

// The rights rows of an employee in action order.
std::vector<UserRightItem> ReadUserRights(db::Database& db, qint64 eId);

// Grants (or withdraws) every action in `actions` for every employee in `eIds`. All the
// updates run in one transaction: either every employee gets every change or nobody does.
db::Outcome SetActionRights(db::Database& db, const QList<qint64>& eIds, const QList<int>& actions,
                            bool grant);

// Sets the data scope (1 个人, 2 本机构, 3 全局) of every employee in `eIds`, in one transaction.
// Takes effect at each employee's next login.
db::Outcome SetDataScope(db::Database& db, const QList<qint64>& eIds, int scope);

// Gives every employee in `eIds` the password `password` (the same for all), to be changed at
// his next login. Employees without a login are skipped and named in the message. One
// transaction. An empty password (after trimming) is refused.
db::Outcome ResetPasswords(db::Database& db, const QList<qint64>& eIds, const QString& password);

// The same for one login name (the admin tool's rescue of a locked-out administrator).
db::Outcome ResetPasswordOfLogin(db::Database& db, const QString& login, const QString& password);

}  // namespace zelta::org
