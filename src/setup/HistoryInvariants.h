#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::invariants {

// The score history follows every scored field: where a field has history rows, its value
// is the new value of its latest row. One line per violation appended to `out`.
void checkScoreHistory(db::Database& db, QStringList& out);

}  // namespace zelta::setup::invariants
