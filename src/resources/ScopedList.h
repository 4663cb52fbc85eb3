#pragma once

#include <QString>

#include "db/Database.h"
#include "org/PathTree.h"

namespace zelta::resources {

// What a scoped list lists: the KPIs filed under a class of tree A or B, or the templates of
// a template group.
enum class ScopedInstance { KpiClassA, KpiClassB, TemplateGroup };

// The tree an instance's node lives in.
org::TreeKind treeOf(ScopedInstance instance);
ScopedInstance kpiInstanceOf(org::TreeKind tree);  // KpiClassA or KpiClassB

// The rows filed under node `stId` that user `eId` may see with data scope `scope`, in id
// order (ExamContent rows for the KPI instances, ExamModel rows for the template one):
//   scope 3: every row of the node;
//   scope 2: public rows and rows created by anyone placed under the user's own unit
//            (the unit that directly holds his post, FindOwnUnit);
//   scope 1 (and any other value): public rows and the user's own rows.
// A scope-2 user without a placement has no own unit; he sees what scope 1 would show.
db::Rows ListScoped(db::Database& db, ScopedInstance instance, qint64 stId, qint64 eId, int scope);

}  // namespace zelta::resources
