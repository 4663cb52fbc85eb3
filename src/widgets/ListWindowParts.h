#pragma once

#include <functional>
#include <vector>

class QAbstractItemModel;
class QString;
class QLabel;
class QMenu;
class QPushButton;
class QString;
class QTableView;
class QWidget;

namespace zelta::widgets {

// Pieces shared by the windows that load a list of records for the class picked in a tree on
// the left: the read-only row grid, the tree | grid+footer+buttons layout, and closing.

// A grid over `model` that selects one whole row and never edits in place.
QTableView* newRecordGrid(QAbstractItemModel* model, QWidget* parent);

// The tree (or tab of trees) on the left; on the right the grid, the footer and a button row
// with `exit` alone at its end.
void layOutListWindow(QWidget* window, QWidget* left, QTableView* grid, QLabel* footer,
                      const std::vector<QPushButton*>& buttons, QPushButton* exit);

// While `isOpen()`, a right click on the grid pops up `menu` and a double click runs
// `onDoubleClick`.
void wireGridMenu(QWidget* window, QTableView* grid, QMenu* menu, std::function<bool()> isOpen,
                  std::function<void()> onDoubleClick);

// Closes the window, or the MDI frame around it.
void closeListWindow(QWidget* window);

// The grid's current row, -1 without one.
int currentGridRow(const QTableView* grid);

// Makes `row` current and selected; a row outside the model is ignored.
void selectGridRow(QTableView* grid, int row);

// A list's count line, with the filter in force named after it so a short list is never
// mistaken for a whole one: "“质量类”下共 2 条指标（已过滤：名称含“合格”，公开指标）".
// `flagText` is what the filter's yes/no box keeps (its rows match it when on).
QString countWithFilter(const QString& count, bool on, bool byName, const QString& name,
                        const QString& flagText);

}  // namespace zelta::widgets
