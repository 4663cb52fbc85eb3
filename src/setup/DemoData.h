#pragma once

#include <QStringList>

#include "db/Database.h"

namespace zelta::setup::demo {

using db::Database;

struct DemoLogins {
    QStringList lines;  // "admin / admin123 ..." one line per login, for the console
};

// The shipped rows plus a demo organization a newcomer can explore (on a database whose
// schema has just been laid).
DemoLogins fill(Database& db);

}  // namespace zelta::setup::demo
