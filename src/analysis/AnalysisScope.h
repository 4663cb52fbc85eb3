#pragma once

#include <QString>
#include <optional>

#include "db/Database.h"
#include "org/PathTree.h"

namespace zelta::analysis {

// Who is asking: the logged-in user and his data scope (1 personal, 2 own organization,
// 3 global).
struct Viewer {
    qint64 eId = 0;
    int scope = 1;
};

// One node of the organization tree as the database holds it now.
struct OrgNode {
    qint64 id = 0;
    int idClass = org::RootNode;
    QString path;
    int level = 0;
    QString name;

    bool isRoot() const { return idClass == org::RootNode; }
};
std::optional<OrgNode> ReadOrgNode(db::Database& db, qint64 stId);

// The one rule every analysis window applies to what the user asks about. Global scope sees
// everything, the root included; own-organization scope sees the units, posts and employees
// under his own unit, never the root; personal scope sees nothing.
class AnalysisScope {
  public:
    AnalysisScope(db::Database& db, const Viewer& viewer);

    bool allowsNode(const OrgNode& node) const;
    bool allowsEmployee(qint64 eId) const;
    // The unit (class 0) or employee (class 1) an appraisal object is about.
    bool allowsAppraisee(int eoClass, qint64 accept) const;

    static QString refusal();  // "您没有权限！"

  private:
    db::Database& db_;
    int scope_;
    org::OwnUnit own_;
};

}  // namespace zelta::analysis
