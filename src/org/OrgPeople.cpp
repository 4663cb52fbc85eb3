/*
 * Builds SQL conditions and queries that select active employees (E_State=0) by where EmpSys
 * places them: under a tree node, within a reach, or matching typed text. It also runs those
 * queries. placedUnderCondition is the shared building block: it picks a level column ES_<level>
 * or ES_Post and leaves one placeholder for the node id. Node queries, reach conditions and the
 * people search all extend that block. FindPeople and FindUnitHead run their own statements and
 * return plain structs.
 */
#include "org/OrgPeople.h"

#include <QSqlQuery>
#include <QStringList>

#include "db/SqlValue.h"

namespace zelta::org {

namespace {

// Returns a null BoundQuery for the root and for any node whose class or level yields no
// condition. Example: a unit at level 2 with id 57 gives "select * from <source> where E_State=0
// and E_ID in (select E_ID from EmpSys where ES_2=?) order by E_ID", bound to 57.
BoundQuery nodeSelection(const QString& source, const TreeNode& node) {
    if (node.idClass == RootNode) return {};
    const QString where = placedUnderCondition(node.idClass, node.level);
    if (where.isEmpty()) return {};
    return {QStringLiteral("select * from %1 where %2 order by E_ID").arg(source, where),
            {node.id}};
}

// A null query returns empty rows without touching the database.
db::Rows run(db::Database& db, const BoundQuery& q) {
    if (q.isNull()) return {};
    return db.select(q.sql, q.params);
}

}  // namespace

// The level becomes part of a column name, so it is range-checked (0 to kMaxUnitLevel) before
// formatting. RootNode is accepted here as level 0, although nodeSelection never passes the root
// on.
QString placedUnderCondition(int idClass, int level) {
    QString column;
    if (idClass == PostNode) {
        column = QStringLiteral("ES_Post");
    } else if ((idClass == UnitNode || idClass == RootNode) && level >= 0 &&
               level <= kMaxUnitLevel) {
        column = QStringLiteral("ES_%1").arg(level);
    } else {
        return {};
    }
    return QStringLiteral("E_State=0 and E_ID in (select E_ID from EmpSys where %1=?)").arg(column);
}

BoundQuery staffOfNodeQuery(const TreeNode& node) {
    return nodeSelection(QStringLiteral("V_EmpDirectory"), node);
}

db::Rows ListStaffOfNode(db::Database& db, const TreeNode& node) {
    return run(db, staffOfNodeQuery(node));
}

BoundQuery usersOfNodeQuery(const TreeNode& node) {
    return nodeSelection(QStringLiteral("V_User"), node);
}

db::Rows ListUsersOfNode(db::Database& db, const TreeNode& node) {
    return run(db, usersOfNodeQuery(node));
}

// Everything means anyone who has an EmpSys row. Unit adds its id only when a condition was built.
// Any empty result falls back to "1=0", so callers can still combine it with "and" and get no
// rows.
SqlCondition placedWithinCondition(const ScopeReach& reach) {
    SqlCondition c;
    switch (reach.kind) {
        case ScopeReach::Everything:
            c.sql = QStringLiteral("E_State=0 and E_ID in (select E_ID from EmpSys)");
            break;
        case ScopeReach::Unit:
            c.sql = placedUnderCondition(UnitNode, reach.unitLevel);
            if (!c.sql.isEmpty()) c.params << reach.unitId;
            break;
        case ScopeReach::Nothing:
            break;
    }
    if (c.sql.isEmpty()) c.sql = QStringLiteral("1=0");
    return c;
}

SqlCondition peopleSearchCondition(const QString& text, const ScopeReach& reach,
                                   PeopleFields fields) {
    const QString typed = text.trimmed();
    // Blank text returns "1=0" with no values, and the reach is not consulted at all.
    if (typed.isEmpty()) return {QStringLiteral("1=0"), {}};
    SqlCondition c = placedWithinCondition(reach);
    QStringList columns{QStringLiteral("E_Name"), QStringLiteral("E_Num")};
    if (fields == PeopleFields::NameNumberUnitPost)
        columns << QStringLiteral("E_Dpt") << QStringLiteral("E_Post");
    QStringList any;
    const QString pattern = db::likeContainsPattern(typed);
    // Each likeContains term carries its own placeholder, so the pattern is appended once per
    // column, after the reach's values. Example: NameAndNumber with a Unit reach binds [unitId,
    // pattern, pattern].
    for (const QString& column : columns) {
        any << db::likeContains(column);
        c.params << pattern;
    }
    c.sql = QStringLiteral("(%1) and (%2)").arg(c.sql, any.join(QStringLiteral(" or ")));
    return c;
}

// A limit of zero or less runs only a count: rows stays empty and total holds the number of
// matches.
PeopleMatches FindPeople(db::Database& db, const QString& text, const ScopeReach& reach,
                         PeopleFields fields, int limit) {
    PeopleMatches out;
    const SqlCondition c = peopleSearchCondition(text, reach, fields);
    if (limit <= 0) {
        out.total = db.scalar(QStringLiteral("select count(*) from V_EmpDirectory where %1").arg(c.sql),
                              c.params)
                        .toInt();
        return out;
    }
    // One pass: the first rows and, beside each, the number of all that matched. The limit is
    // a number of ours, never text from the user.
    QSqlQuery q = db.run(
        QStringLiteral("select E_ID,E_Name,E_Num,E_Dpt,E_Post,(select ES_Post from EmpSys where "
                       "EmpSys.E_ID=V_EmpDirectory.E_ID) as ES_Post,count(*) over () as Total "
                       "from V_EmpDirectory where %1 order by E_Num,E_ID limit %2")
            .arg(c.sql)
            .arg(limit),
        c.params);
    // The value indexes follow the select list: 5 is the subquery's ES_Post and 6 is the window
    // count. Every row carries the same Total. When nothing matches, total stays 0.
    while (q.next()) {
        PersonMatch m;
        m.eId = q.value(0).toLongLong();
        m.name = q.value(1).toString();
        m.num = q.value(2).toString();
        m.dpt = q.value(3).toString();
        m.post = q.value(4).toString();
        m.postId = q.value(5).toLongLong();
        out.total = q.value(6).toInt();
        out.rows.push_back(std::move(m));
    }
    return out;
}

// Only holders placed directly under the unit count: their column for this level equals the unit
// and the next level's column is 0. Level 3 gives "ES_3=? and ES_4=0". E_Admin<>0 accepts any
// nonzero stored flag.
qint64 FindUnitHead(db::Database& db, qint64 unitId, int level) {
    if (level < 0 || level > kMaxUnitLevel) return kNoHead;
    // Heads count only on posts directly under the unit; level 10 has no deeper column.
    const QString holders = level > 9
                                ? QStringLiteral("ES_%1=?").arg(level)
                                : QStringLiteral("ES_%1=? and ES_%2=0").arg(level).arg(level + 1);
    const db::Rows rows =
        db.select(QStringLiteral("select E_ID from V_EmpDirectory where E_State=0 and E_Admin<>0 and "
                                 "E_ID in (select E_ID from EmpSys where %1) order by E_ID")
                      .arg(holders),
                  {unitId});
    if (rows.empty()) return kNoHead;
    // Two or more candidates return kSeveralHeads instead of picking one.
    if (rows.size() > 1) return kSeveralHeads;
    return rows.front().id(QStringLiteral("E_ID"));
}

HeadLookup FindHeadOfEmployee(db::Database& db, qint64 eId) {
    // An employee with no EmpSys row is treated like one whose own unit is not valid, and gets the
    // no-placement message.
    const auto placement = readPlacement(db, eId);
    const OwnUnit unit = placement ? FindOwnUnit(placement->es) : OwnUnit{-1, 0};
    if (!unit.valid()) return {kNoHead, noPlacementMessage()};
    return {FindUnitHead(db, unit.id, unit.level), {}};
}

}  // namespace zelta::org
