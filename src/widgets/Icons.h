#pragma once

#include <QIcon>

#include "org/PathTree.h"

namespace zelta::widgets {

// The small icons of the tree views and the rights list.
QIcon treeNodeIcon(org::TreeKind kind, int idClass);
QIcon rightIcon(bool granted);
QIcon calendarIcon();

}  // namespace zelta::widgets
