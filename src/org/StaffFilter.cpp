/*
 * Checks the filter window's input and turns a StaffFilter into a where fragment with its bound
 * values.
 */
#include "org/StaffFilter.h"

#include <QStringList>

#include "db/SqlValue.h"

namespace zelta::org {

QString checkStaffFilter(const StaffFilter& f) {
    if (f.enabled && f.byName && f.name.trimmed().isEmpty()) return QStringLiteral("姓名不能空！");
    return {};
}

SqlCondition staffFilterCondition(const StaffFilter& f) {
    SqlCondition c;
    if (!f.enabled) return c;
    // Each part pushes its value right after its mark, so params follow the marks. For example,
    // name plus heads-only gives "<contains> and E_Admin=-1" with one value.
    QStringList parts;
    if (f.byName) {
        parts << db::likeContains(QStringLiteral("E_Name"));
        c.params << db::likeContainsPattern(f.name.trimmed());
    }
    if (f.byNumber) {
        parts << QStringLiteral("lower(E_Num)=lower(?)");
        c.params << f.number.trimmed();
    }
    if (f.headsOnly) parts << QStringLiteral("E_Admin=-1");
    c.sql = parts.join(QStringLiteral(" and "));
    return c;
}

}  // namespace zelta::org
