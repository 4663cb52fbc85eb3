#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/Database.h"

namespace zelta::db::audit {

// What an audit row records. The numbers are stored; never renumber them.
enum class Kind {
    LoginCreated = 1,      // an employee put on a post gets his login
    LoginRenamed = 2,      // the login follows a changed staff number
    LoginSuspended = 3,    // 待岗: the login and rights are removed
    LoginReinstated = 4,   // 上岗: a new login and rights
    LoginDeleted = 5,      // the employee and his login are deleted
    PasswordReset = 6,
    RightsChanged = 7,     // action rights granted or withdrawn
    DataScopeChanged = 8,
    ProjectCreated = 9,
    ProjectStarted = 10,
    ProjectRestarted = 11,
    ProjectEnded = 12,
    ProjectCopied = 13,
    ProjectDeleted = 14,
    TableDeleted = 15,     // an appraisal table with its items, notes and scales
    PayGenerated = 16,
    PaySheetDeleted = 17,  // the pay of every member of an account set in a run
    EmployeePayDeleted = 18,
    PayCardEdited = 19,
    StaffImported = 20,
    KpisImported = 21,
};

// "新建登录", "登录名变更", …; one text per kind, for the list and its filter.
QString kindText(Kind kind);
const std::vector<Kind>& kinds();

// One change as an operation reports it: the row it concerns (`objectId`, and `object`, its
// readable name), the values before and after as text, and whatever else tells the change
// (a file name, counts).
struct Entry {
    Kind kind = Kind::LoginCreated;
    qint64 objectId = 0;
    QString object;
    QString oldValue;
    QString newValue;
    QString memo;
};

// The user this run works for, as the rows name him: the logged-in user's E_ID, set when the
// main window opens; 0 (the admin tool, the program's own work) until then. On a server whose
// logins are roles the server names the connected role's user instead.
void setActor(qint64 eId);
qint64 actor();

// Writes one row inside the caller's open transaction, so the row stands or falls with the
// change; without an open transaction it throws DbError and writes nothing. The row is
// stamped with the time and the actor. On a server whose
// logins are roles the server writes it (nobody else may), stamped with the connected role's
// user and the server's time.
void record(Database& db, const Entry& entry);

// On a server whose logins are roles: the function that writes the rows for the logins, who
// may neither write the table nor read it; only holders of the permission-management right
// read it. Idempotent; run by the owner, by the installation of the server's security and by
// the upgrade that lays the table on a secured server.
void installServerGuard(Database& db, const QString& groupRole);

// "张三（E001）": an employee as a row names him; his id alone when he is gone.
QString employeeLabel(Database& db, qint64 eId);

// What the list shows: rows from `from` to `to` (whole days, either may be invalid for no
// bound), of one user (a name, empty for all) and of one kind (0 for all), newest first.
struct Filter {
    QDate from;
    QDate to;
    QString userName;
    int kind = 0;
    int limit = 10000;
};

struct Row {
    qint64 id = 0;
    QString time;  // "yyyy-MM-dd HH:mm:ss"
    qint64 userId = 0;
    QString userName;
    Kind kind = Kind::LoginCreated;
    qint64 objectId = 0;
    QString object;
    QString oldValue;
    QString newValue;
    QString memo;
};

std::vector<Row> list(Database& db, const Filter& filter);
// The names of the users who have rows, for the filter.
QStringList userNames(Database& db);

}  // namespace zelta::db::audit
