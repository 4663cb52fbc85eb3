#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::invariants {

using db::Database;

// Every violation of the rules the operations keep (tree paths and flags, side rows of the
// organization tree, placements, logins and rights, suspended staff, account-set items),
// one readable line each. Empty when the database is sound.
QStringList check(Database& db);

}  // namespace zelta::setup::invariants
