#pragma once

#include <QString>

#include "db/Database.h"

namespace zelta::pay {

// What a pay setup operation reports: success with the row it wrote, or the message to show.
struct PayOutcome {
    bool ok = true;
    QString message;
    qint64 id = 0;

    static PayOutcome success(qint64 id = 0) { return {true, {}, id}; }
    static PayOutcome failure(const QString& message) { return {false, message, 0}; }
    explicit operator bool() const { return ok; }
};

// Names of pay levels and account sets are unique. The name check and the write that follows
// must not be overtaken by another user's: SQLite's begin immediate already serializes
// writers; on PostgreSQL the table is locked against other writers until commit (the lock
// conflicts with itself and with inserts and updates, not with readers). `table` is one of
// the fixed pay table names, never data.
void lockForNameCheck(db::Database& db, const char* table);

}  // namespace zelta::pay
