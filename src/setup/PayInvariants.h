#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::invariants {

// The rules the pay setup keeps beyond the system items of each account set (checked with
// the staff): unique names of levels, sets and visible items; memberships that point at an
// existing set and level; unit levels 0 to 10; one employee rule and one unit rule per level
// and grade, for the same grades, and no gap in a template's grades once a level has a rule
// for one of them (a later grade always gets rules for every existing level).
void checkPaySetup(db::Database& db, QStringList& out);

}  // namespace zelta::setup::invariants
