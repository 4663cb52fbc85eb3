#pragma once

#include <QIcon>

class QListWidget;
class QTreeWidget;

namespace zelta::pay {

// The small icon of pay lists.
QIcon payIcon();
// A list of names with alternate rows in two light colours.
void stylePayList(QListWidget* list);
void stylePayList(QTreeWidget* list);

}  // namespace zelta::pay
