#include "org/OrgPeople.h"

namespace zelta::org {

namespace {

BoundQuery nodeSelection(const QString& source, const TreeNode& node) {
    if (node.idClass == RootNode) return {};
    const QString where = placedUnderCondition(node.idClass, node.level);
    if (where.isEmpty()) return {};
    return {QStringLiteral("select * from %1 where %2 order by E_ID").arg(source, where),
            {node.id}};
}

db::Rows run(db::Database& db, const BoundQuery& q) {
    if (q.isNull()) return {};
    return db.select(q.sql, q.params);
}

}  // namespace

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
    if (rows.size() > 1) return kSeveralHeads;
    return rows.front().id(QStringLiteral("E_ID"));
}

HeadLookup FindHeadOfEmployee(db::Database& db, qint64 eId) {
    const auto placement = readPlacement(db, eId);
    const OwnUnit unit = placement ? FindOwnUnit(placement->es) : OwnUnit{-1, 0};
    if (!unit.valid()) return {kNoHead, noPlacementMessage()};
    return {FindUnitHead(db, unit.id, unit.level), {}};
}

}  // namespace zelta::org
