#pragma once

#include <QString>
#include <chrono>
#include <random>
#include <thread>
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

// The text of a transaction that lost to other users every time it was tried.
inline QString retriesExhaustedText(int attempts, const QString& engineText) {
    return QStringLiteral("数据库忙：与其他用户的操作冲突，已重试 %1 次仍未完成，请稍后再试。\n%2")
        .arg(attempts)
        .arg(engineText);
}

// inTransaction for bodies that may run more than once: when the transaction loses a race
// with another connection (DbError::transient: a deadlock the server broke, a serialization
// failure, a busy SQLite file) it is rolled back and run again from the start after a short
// random pause, up to `attempts` times in all; after the last it throws a DbError that says so.
// The body must leave nothing behind but its statements (or reset what it sets each time).
template <class Body>
void inRetryingTransaction(Database& db, Body&& body, int attempts = 5) {
    thread_local std::minstd_rand rng(std::random_device{}());
    for (int attempt = 1;; ++attempt) {
        try {
            inTransaction(db, body);
            return;
        } catch (const DbError& e) {
            if (!e.transient()) throw;
            if (attempt >= attempts) throw DbError(retriesExhaustedText(attempts, e.text()));
        }
        const int ms = static_cast<int>(rng() % (20u * static_cast<unsigned>(attempt))) + 5;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
