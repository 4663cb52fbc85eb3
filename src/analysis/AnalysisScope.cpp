/*
 * Answers whether an analysis viewer may see a node, an employee or an appraisee. The constructor
 * looks up the viewer's own unit once, only for scope 2, and the allows methods compare node paths
 * or employee placements against it; allowsEmployee and allowsAppraisee pass scope 3 outright, and
 * ReadOrgNode loads one SysTree row.
 */
#include "analysis/AnalysisScope.h"

#include <QObject>

namespace zelta::analysis {

std::optional<OrgNode> ReadOrgNode(db::Database& db, qint64 stId) {
    const auto row = db.selectOne(
        QStringLiteral(
            "select ST_ID,ST_IDClass,ST_Path,ST_NowLevel,ST_Info from SysTree where ST_ID=?"),
        {stId});
    if (!row) return std::nullopt;
    return OrgNode{row->id(QStringLiteral("ST_ID")), row->integer(QStringLiteral("ST_IDClass")),
                   row->text(QStringLiteral("ST_Path")),
                   row->integer(QStringLiteral("ST_NowLevel")),
                   row->text(QStringLiteral("ST_Info"))};
}

AnalysisScope::AnalysisScope(db::Database& db, const Viewer& viewer)
    : db_(db), scope_(viewer.scope), own_{-1, 0} {
    if (scope_ == 2) {
        if (const auto p = org::readPlacement(db, viewer.eId)) own_ = org::FindOwnUnit(p->es);
    }
}

bool AnalysisScope::allowsNode(const OrgNode& node) const {
    if (org::ScopeAllowsRoot(scope_)) return true;
    if (scope_ != 2 || !own_.valid() || node.isRoot()) return false;
    // Allowed when the node's path holds the own unit's id at the own unit's level.
    return org::PathComponent(node.path, own_.level) == own_.id;
}

bool AnalysisScope::allowsEmployee(qint64 eId) const {
    if (scope_ == 3) return true;
    if (scope_ != 2 || !own_.valid()) return false;
    const auto p = org::readPlacement(db_, eId);
    // An employee without a placement is refused.
    return p && p->es[own_.level] == own_.id;
}

bool AnalysisScope::allowsAppraisee(int eoClass, qint64 accept) const {
    if (scope_ == 3) return true;
    if (eoClass == 1) return allowsEmployee(accept);
    // A non-employee appraisee's id is read as a tree node; a missing node is refused.
    const auto node = ReadOrgNode(db_, accept);
    return node && allowsNode(*node);
}

QString AnalysisScope::refusal() {
    return QObject::tr("您没有权限！");
}

}  // namespace zelta::analysis
