#pragma once

#include <QString>

#include "db/Database.h"

namespace zelta::org {

// What the filter window (员工过滤) asks for. It narrows whatever staff list is open: the
// staff of a node, the suspended staff or a contract search.
struct StaffFilter {
    bool enabled = false;  // 是否过滤
    bool byName = false;   // 员工姓名: the name contains `name`
    QString name;
    bool byNumber = false;  // 员工编号: the staff number is `number`
    QString number;
    bool headsOnly = false;  // 机构负责人

    bool active() const { return enabled && (byName || byNumber || headsOnly); }
};

// The warning that keeps the filter window open ("姓名不能空！"), or empty.
QString checkStaffFilter(const StaffFilter& filter);

// A piece of a where clause with its bound values; empty sql means "no condition".
struct SqlCondition {
    QString sql;
    db::Params params;

    bool empty() const { return sql.isEmpty(); }
};

// Name compared as "contains", staff number as equal, both ignoring letter case.
SqlCondition staffFilterCondition(const StaffFilter& filter);

}  // namespace zelta::org
