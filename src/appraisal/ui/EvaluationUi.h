#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "db/Database.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zelta::appraisal {

// Pieces the evaluation and final correction windows share.

// A field that shows a value and takes no typing.
QLineEdit* readOnlyEdit(QWidget* parent);
// `content` in a titled frame.
QGroupBox* framed(const QString& title, QWidget* content, QWidget* parent);

// The grade reference list "考核分档(参考)": created empty, then filled from the active grade
// template ("分档摸板设置有误！" when it has no grade; "属性表载入失败：" on a failure).
QTreeWidget* newGradeList(QWidget* parent);
void LoadGradeReference(db::Database& db, QTreeWidget* list);

// The tree of what the user works on: the root, then "机构考核表" and "员工考核表" with a
// node per (caption, id), each branch only when it has nodes; fully expanded.
using TreeNodes = std::vector<std::pair<QString, qint64>>;
void fillWorkTree(QTreeWidget* tree, const QString& rootCaption, const TreeNodes& units,
                  const TreeNodes& employees);
// The id a node carries, 0 for the root and the branches.
qint64 workNodeId(const QTreeWidgetItem* item);
// Makes the node of `id` current; false when the tree has none.
bool selectWorkNode(QTreeWidget* tree, qint64 id);

// Opens a memo in the memo window: editable (writing back into the memo) unless read-only.
void openMemoField(QPlainTextEdit* memo, const QString& heading, QWidget* parent);

// Closes a window that lives inside a child window of the main window, or on its own.
void closeWorkWindow(QWidget* window);

}  // namespace zelta::appraisal
