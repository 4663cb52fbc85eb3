#pragma once

#include <QString>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::pay {

// An employee as the membership lists show him; a member also carries his pay level.
struct PayStaff {
    qint64 id = 0;  // E_ID
    QString name;
    QString dpt;
    QString post;
    bool head = false;  // 是否部门负责人
    qint64 levelId = 0;
    QString levelName;  // 岗位级别
};

// Active employees who belong to no account set: the candidates of every account set.
std::vector<PayStaff> ListUnassignedEmployees(db::Database& db);

// The members of an account set with their pay levels. Members whose pay level no longer
// exists are not listed (they cannot be paid).
std::vector<PayStaff> ListAccountSetMembers(db::Database& db, qint64 eatId);

// Adds the employees to the account set at one pay level, in one transaction. Each must be
// active and in no account set, checked on locked rows; otherwise nothing is added and the
// message names them.
db::Outcome AddMembers(db::Database& db, qint64 eatId, qint64 plId,
                       const std::vector<qint64>& employees);

// Moves members of `fromEatId` to `toEatId` at the pay level `plId` (the same set with another
// level changes their level), in one transaction. Someone no longer in `fromEatId` stops it.
db::Outcome MoveMembers(db::Database& db, qint64 fromEatId, qint64 toEatId, qint64 plId,
                        const std::vector<qint64>& employees);

// Takes the employees out of the account set, in one transaction. Only the membership rows
// go: their pay data of earlier pay runs stays on those pay sheets.
db::Outcome RemoveMembers(db::Database& db, qint64 eatId, const std::vector<qint64>& employees);

}  // namespace zelta::pay
