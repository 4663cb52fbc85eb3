/*
 * Only PostgreSQL gets an explicit table lock; on any other database the call issues no statement.
 */
#include "pay/PayOutcome.h"

namespace zelta::pay {

void lockForNameCheck(db::Database& db, const char* table) {
    if (db.isPostgres())
        db.exec(
            QStringLiteral("lock table %1 in share row exclusive mode").arg(QLatin1String(table)));
}

}  // namespace zelta::pay
