#pragma once

#include <QIcon>

class QListWidget;
class QTreeWidget;

namespace zelta::db {
class Database;
}

namespace zelta::pay {

// The small icon of pay lists.
QIcon payIcon();
// A list of names with alternate rows in two light colours.
void stylePayList(QListWidget* list);
void stylePayList(QTreeWidget* list);
// Fills `list` with every account set (its EAT_ID under Qt::UserRole), leaving none selected
// and without signalling the change. A database failure is shown and leaves the list empty.
void fillAccountSetList(QListWidget* list, db::Database& db);

}  // namespace zelta::pay
