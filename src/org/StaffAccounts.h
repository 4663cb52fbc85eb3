#pragma once

#include <QString>

#include "db/Database.h"
#include "org/PathTree.h"

namespace zelta::org {

// The actions every new login may run: self evaluation, main evaluation, final correction.
// Everything else waits for an administrator.
inline constexpr int kDefaultGrantedActions[] = {11, 12, 13};

// Data scope captions, stored beside the number.
QString dataScopeName(int scope);

// Writes the EmpSys row of an employee on a post (the caller removes an old one first).
void writePlacement(db::Database& db, qint64 eId, const Placement& placement);
// The login row and one rights row per action; only the default actions are granted.
// Runs in the caller's transaction.
void createLogin(db::Database& db, qint64 eId);

// The same writes through statements prepared once, for loops over many employees (the
// organization generator); writePlacement and createLogin are these with a single row.
class AccountWriter {
public:
    explicit AccountWriter(db::Database& db);
    void placement(qint64 eId, const Placement& placement);
    // U_Name is the employee's staff number, read from his row.
    void login(qint64 eId);

private:
    db::Database& db_;
    bool serverRoles_;  // each login is a server role: create it with the login
    db::Statement placement_;
    db::Statement login_;
    db::Statement rights_;
};
void grantAllRights(db::Database& db, qint64 eId);
void setDataScope(db::Database& db, qint64 eId, int scope);
// Stores the Argon2id hash of `password` (an empty password stores null: "no password").
// On a server whose logins are roles, the role gets the password instead and the table
// keeps none.
void setPassword(db::Database& db, qint64 eId, const QString& password);

}  // namespace zelta::org
