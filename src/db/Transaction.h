#pragma once

#include <QString>
#include <utility>

#include "db/Database.h"

namespace zelta::db {

// The one transaction pattern: a transaction left open is rolled back first; begin; run the
// statements; commit; on any error roll back and rethrow (the caller reports it).
template <class Body>
void inTransaction(Database& db, Body&& body) {
    if (db.inTransaction()) db.rollback();
    db.begin();
    try {
        std::forward<Body>(body)();
        db.commit();
    } catch (...) {
        if (db.inTransaction()) db.rollback();
        throw;
    }
}

// Same, reporting an outcome: `failureText` followed by the engine's text on error.
template <class Body>
Outcome tryInTransaction(Database& db, const QString& failureText, Body&& body) {
    try {
        inTransaction(db, std::forward<Body>(body));
        return Outcome::success();
    } catch (const DbError& e) {
        return Outcome::failure(failureText + e.text());
    }
}

}  // namespace zelta::db
