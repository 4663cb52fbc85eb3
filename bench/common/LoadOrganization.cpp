/*
 * Builds the load organization: schema, then the generator, then a printed elapsed time.
 */
#include "common/LoadOrganization.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "db/Database.h"
#include "db/Schema.h"

namespace zelta::bench {

setup::GeneratedOrg buildLoadOrganization(db::Database& db, int employees, const QElapsedTimer& clock) {
    db::schema::create(db);
    setup::OrgGeneratorParams params;
    params.employees = employees;
    // Units scale with the headcount: 1,000 employees give 50 units, and 100 employees give the
    // minimum of 20.
    params.units = std::max(20, employees / 20);
    setup::GeneratedOrg org = setup::generateOrganization(db, params);
    std::printf("organization of %d employees: %.1f s\n", employees, clock.elapsed() / 1000.0);
    return org;
}

}  // namespace zelta::bench
