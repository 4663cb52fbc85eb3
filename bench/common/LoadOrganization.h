#pragma once

#include "setup/OrgGenerator.h"

class QElapsedTimer;

namespace zelta::db {
class Database;
}

namespace zelta::bench {

// The load programs' organization on an empty database: the schema, then `employees` people in
// one unit per twenty of them (at least twenty units). Says how long it took since `clock` began.
setup::GeneratedOrg buildLoadOrganization(db::Database& db, int employees, const QElapsedTimer& clock);

}  // namespace zelta::bench
