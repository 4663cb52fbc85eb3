#pragma once

#include <QString>
#include <array>

#include "app/ActionIndex.h"
#include "db/Database.h"

namespace zelta::app {

// Which of the 26 actions the user's rights grant. An action is granted only by a UserRight
// row that says so: no row grants nothing, and when a user has several rows for one action,
// every one of them must grant it. Rows naming no action (outside 0..25) are ignored.
std::array<bool, action::Count> ApplyActionRights(db::Database& db, qint64 eId);

// 1 personal, 2 own organization, 3 global. A user without a login row, or with a value the
// program does not know, gets 1, the narrowest.
int GetDataScope(db::Database& db, qint64 eId);

// 1 the unit name (E_Dpt), 2 the post name (E_Post), 3 the name (E_Name); "" without the row.
enum EmployeeField { FieldDpt = 1, FieldPost = 2, FieldName = 3 };
QString GetEmployeeField(db::Database& db, qint64 eId, int selector);

}  // namespace zelta::app
