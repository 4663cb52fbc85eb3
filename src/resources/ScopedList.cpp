/*
 * Builds the scoped list query for KPI classes and template groups. columnsOf picks an instance's
 * table and column names, and ListScoped combines them with the data-scope rule into one select.
 * Scope 2 looks up the user's placement and own unit in the org module. When the user has no
 * placement or own unit, scope 2 uses the scope-1 query instead.
 */
#include "resources/ScopedList.h"

namespace zelta::resources {

namespace {

// These names are pasted into SQL text, so they come only from the fixed literals below.
struct InstanceColumns {
    const char* table;
    const char* nodeColumn;
    const char* publicColumn;
    const char* idColumn;
};

InstanceColumns columnsOf(ScopedInstance instance) {
    switch (instance) {
        case ScopedInstance::KpiClassA:
            return {"ExamContent", "ST_ID", "EC_IfPub", "EC_ID"};
        case ScopedInstance::KpiClassB:
            return {"ExamContent", "Con_ST_ID", "EC_IfPub", "EC_ID"};
        case ScopedInstance::TemplateGroup:
            return {"ExamModel", "ST_ID", "EM_IfPub", "EM_ID"};
    }
    // This line is reached only for a value outside the enum, which falls back to tree A's
    // columns.
    return {"ExamContent", "ST_ID", "EC_IfPub", "EC_ID"};
}

}  // namespace

org::TreeKind treeOf(ScopedInstance instance) {
    switch (instance) {
        case ScopedInstance::KpiClassA:
            return org::TreeKind::KpiClassA;
        case ScopedInstance::KpiClassB:
            return org::TreeKind::KpiClassB;
        case ScopedInstance::TemplateGroup:
            return org::TreeKind::TemplateGroup;
    }
    // This line is reached only for a value outside the enum, which falls back to tree A.
    return org::TreeKind::KpiClassA;
}

ScopedInstance kpiInstanceOf(org::TreeKind tree) {
    return tree == org::TreeKind::KpiClassB ? ScopedInstance::KpiClassB : ScopedInstance::KpiClassA;
}

db::Rows ListScoped(db::Database& db, ScopedInstance instance, qint64 stId, qint64 eId, int scope) {
    const InstanceColumns c = columnsOf(instance);
    // Example: TemplateGroup with scope 1 gives "select * from ExamModel where ST_ID=? and
    // (EM_IfPub=1 or E_ID=?) order by EM_ID", bound to stId and eId.
    const QString base = QStringLiteral("select * from %1 where %2=?")
                             .arg(QLatin1String(c.table), QLatin1String(c.nodeColumn));
    const QString order = QStringLiteral(" order by %1").arg(QLatin1String(c.idColumn));
    if (scope == 3) return db.select(base + order, {stId});

    if (scope == 2) {
        const auto placement = org::readPlacement(db, eId);
        // A missing placement gives level -1, which fails the test below and leads to the scope-1
        // query.
        const org::OwnUnit unit = placement ? org::FindOwnUnit(placement->es) : org::OwnUnit{-1, 0};
        // Both parts of the unit must be set: a level below 0 or a unit id of 0 falls through to
        // the scope-1 query.
        if (unit.level >= 0 && unit.id != 0) {
            // The level is a number 0..10 from FindOwnUnit, never user text.
            const QString sql =
                base +
                QStringLiteral(" and (%1=1 or E_ID in (select E_ID from EmpSys where ES_%2=?))")
                    .arg(QLatin1String(c.publicColumn))
                    .arg(unit.level) +
                order;
            // The chained arg calls put the public column in %1 and the level in %2, so with level
            // 3 the subquery compares unit.id against EmpSys.ES_3.
            return db.select(sql, {stId, unit.id});
        }
    }
    const QString sql =
        base + QStringLiteral(" and (%1=1 or E_ID=?)").arg(QLatin1String(c.publicColumn)) + order;
    return db.select(sql, {stId, eId});
}

}  // namespace zelta::resources
