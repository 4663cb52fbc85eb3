/*
 * Describes which employees the staff list shows and turns that into a where clause. Each factory
 * sets kind and only the fields that kind reads. staffListCondition switches on kind and then
 * joins the filter's condition to it with "and".
 */
#include "org/StaffListSource.h"

#include "db/SqlValue.h"
#include "org/OrgPeople.h"
#include "org/PathTree.h"

namespace zelta::org {

StaffListSource StaffListSource::ofNode(qint64 id, int idClass, int level) {
    StaffListSource s;
    s.kind = Node;
    s.nodeId = id;
    s.nodeClass = idClass;
    s.nodeLevel = level;
    return s;
}

StaffListSource StaffListSource::suspended() {
    StaffListSource s;
    s.kind = Suspended;
    return s;
}

StaffListSource StaffListSource::contractsEnding(const QDate& from, const QDate& to) {
    StaffListSource s;
    s.kind = ContractEnd;
    s.from = from;
    s.to = to;
    return s;
}

StaffListSource StaffListSource::search(const QString& text, const ScopeReach& reach) {
    StaffListSource s;
    s.kind = Search;
    s.text = text;
    s.reach = reach;
    return s;
}

QString checkContractSearch(const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid()) return QStringLiteral("请选择日期！");
    return {};
}

SqlCondition staffListCondition(const StaffListSource& s, const StaffFilter& filter) {
    SqlCondition c;
    switch (s.kind) {
        case StaffListSource::Nothing:
            // A clause that matches nothing keeps the caller's where clause valid.
            c.sql = QStringLiteral("1=0");
            break;
        case StaffListSource::Node:
            // The root (level 0) lists everyone placed; a unit everyone under it.
            if (s.nodeClass == RootNode && s.nodeLevel != 0) {
                // A root node at any level other than 0 cannot occur in the tree, so it lists no
                // one.
                c.sql = QStringLiteral("1=0");
            } else {
                c.sql = placedUnderCondition(s.nodeClass, s.nodeLevel);
                // The condition binds one value, the node id. An empty result lists no one.
                if (c.sql.isEmpty())
                    c.sql = QStringLiteral("1=0");
                else
                    c.params << s.nodeId;
            }
            break;
        case StaffListSource::Suspended:
            c.sql = QStringLiteral("E_State=1");
            break;
        case StaffListSource::ContractEnd:
            // Both ends of the period are inclusive.
            c.sql = QStringLiteral("EP_EndTime>=? and EP_EndTime<=?");
            c.params << db::dateValue(s.from) << db::dateValue(s.to);
            break;
        case StaffListSource::Search:
            // Replaces c whole, its params included.
            c = peopleSearchCondition(s.text, s.reach, PeopleFields::NameNumberUnitPost);
            break;
    }
    const SqlCondition f = staffFilterCondition(filter);
    if (!f.empty()) {
        // For example, Suspended with a number filter gives "(E_State=1) and
        // (lower(E_Num)=lower(?))". The filter's values go after the source's, matching the order
        // of the marks.
        c.sql = QStringLiteral("(%1) and (%2)").arg(c.sql, f.sql);
        c.params << f.params;
    }
    return c;
}

}  // namespace zelta::org
