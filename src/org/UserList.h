#pragma once

#include <QString>
#include <vector>

#include "db/Database.h"
#include "org/PathTree.h"

namespace zelta::org {

// What the permission window narrows its employee list by. Each condition that is set must
// hold; none set lists everyone under the node.
struct UserListFilter {
    int action = -1;          // holds the right of this action (F_Actions); -1 any
    int scope = 0;            // has this data scope (1 个人, 2 本机构, 3 全局); 0 any
    bool noPassword = false;  // has a login without a password yet
    bool suspended = false;   // the suspended employees (待岗, of every unit) instead of the
                              // active ones under the node
    QString text;             // name, staff number or login contains this, ignoring letter case

    bool any() const {
        return action >= 0 || scope != 0 || noPassword || suspended || !text.trimmed().isEmpty();
    }
};

// The employees of the permission window's list, in E_ID order. Active employees with a
// login under the node: anywhere below a unit, on a post, or, for the root, in the whole
// organization (the permission manager's tree is not limited by data scope). With
// `suspended`, the suspended employees of every unit instead, whatever the node.
struct UserListResult {
    std::vector<qint64> ids;
    QString message;  // why nothing could be listed; empty when listed
};
UserListResult ListUserIds(db::Database& db, const TreeNode& node, const UserListFilter& filter);

// Whether the program can tell who has no password yet: not when the database server keeps
// the passwords of its logins.
bool passwordsKnown(db::Database& db);

// The columns the permission window shows of some employees: E_ID first, then data scope
// caption, name, staff number, head flag, unit and post; "%1" is where the bound ids go.
// Suspended employees have no login, so their scope is empty.
QString userColumnsSelect();
inline constexpr int kUserColumns = 6;

}  // namespace zelta::org
