#pragma once

#include <QString>

#include "db/Database.h"

namespace zelta::setup::security {

// Makes a PostgreSQL database one whose logins are server roles and whose confidential rows
// the server itself guards, following the program's rights and data scopes:
//  - a group role holding the table privileges; every login's role is a member of it and
//    owns nothing;
//  - functions, owned by whoever installs (the database owner, who must be allowed to
//    create roles), that keep each login's role in line with its UserTable row and set its
//    password, after checking the caller's rights in the program's own tables;
//  - row-level policies on the appraisal tables (objects, tables, items, performance notes,
//    score history) and on pay data, a guard that lets an evaluator change only his own side
//    of the scores and a corrector only the correction, and guards on the rights and login
//    tables, so that a user who connects with any SQL client reads and writes no more than
//    the program's operations would let him.
// Idempotent: running it again replaces the functions and policies. Runs in one
// transaction. The owner keeps every right (table owners are not subject to the policies).
void install(db::Database& db);

// For a database that had logins before: gives every existing login its role (without a
// password, so nobody can log in until he is given one) and forgets the passwords stored
// in the table. Returns the number of logins. Requires install().
int createRolesForExistingLogins(db::Database& db);

// Lets the server role `role` of the browser pages act for every login of this database: it
// is made a member of every login's role (and of every new one's), without inheriting their
// rights, so it reads and writes nothing until it sets a login's role for a request, and is
// then that user and no one else. Created (able to log in, with `password`) when missing;
// an existing role gets `password` when one is given. Refuses the owner, a superuser and a
// login's own role. Requires install(). Runs in one transaction.
void admitServiceRole(db::Database& db, const QString& role, const QString& password);

// Drops every role of this database's logins and its group (before the database itself is
// dropped; roles outlive databases), and the service roles that act for no other database's
// logins. Run by the owner.
void dropRoles(db::Database& db);

}  // namespace zelta::setup::security
