#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::invariants {

// Appraisal table design: each object's weight total and design flag agree with its stored
// tables; every item has its table, every item scale description its item, every performance
// note its table. One line per violation, appended to `out`.
void checkTableDesign(db::Database& db, QStringList& out);

}  // namespace zelta::setup::invariants
