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
// Removes login, rights, placement and account-set membership (suspension and deletion).
void removeLoginAndPlacement(db::Database& db, qint64 eId);
void grantAllRights(db::Database& db, qint64 eId);
void setDataScope(db::Database& db, qint64 eId, int scope);
// Stores the Argon2id hash of `password` (an empty password stores null: "no password").
void setPassword(db::Database& db, qint64 eId, const QString& password);

}  // namespace zelta::org
