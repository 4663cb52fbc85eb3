/*
 * Builds and wires the shared parts of a list window: a read-only single-row grid, the splitter of
 * tree and grid, a menu and double-click gated by a callback, closing that takes an MDI frame into
 * account, row helpers, and the filtered count line. The functions keep no state of their own. The
 * caller creates the widgets and passes them in, and layOutListWindow reparents them into the
 * window.
 */
#include "widgets/ListWindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace zelta::widgets {

QTableView* newRecordGrid(QAbstractItemModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

void layOutListWindow(QWidget* window, QWidget* left, QTableView* grid, QLabel* footer,
                      const std::vector<QPushButton*>& buttons, QPushButton* exit) {
    // The right side stacks the grid, the footer and the button row with no margins of its own.
    auto* right = new QWidget(window);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid);
    rightLayout->addWidget(footer);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) row->addWidget(b);
    // The stretch pushes `exit` to the far end, away from the other buttons.
    row->addStretch();
    row->addWidget(exit);
    // The buttons give up their spare width before the window runs out of room (tiled).
    for (QPushButton* b : buttons)
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 20);
    // Each minimum is the text width plus 20, so a label is never clipped when the window narrows.
    exit->setMinimumWidth(exit->fontMetrics().horizontalAdvance(exit->text()) + 20);
    rightLayout->addLayout(row);
    auto* split = new QSplitter(Qt::Horizontal, window);
    split->addWidget(left);
    split->addWidget(right);
    // Extra width is shared 1:3 between tree and grid; 260 and 640 are only the starting widths.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({260, 640});
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(split);
}

void wireGridMenu(QWidget* window, QTableView* grid, QMenu* menu, std::function<bool()> isOpen,
                  std::function<void()> onDoubleClick) {
    // This signal arrives only while the grid's context-menu policy is Qt::CustomContextMenu, and
    // this function does not set it.
    QObject::connect(grid, &QWidget::customContextMenuRequested, window,
                     [grid, menu, isOpen](const QPoint& pos) {
                         // `pos` is in viewport coordinates, so it is mapped from the viewport,
                         // not the grid, before the popup.
                         if (isOpen()) menu->popup(grid->viewport()->mapToGlobal(pos));
                     });
    // The clicked index is ignored; `onDoubleClick` works on whatever row the click made current.
    QObject::connect(grid, &QTableView::doubleClicked, window, [isOpen, onDoubleClick] {
        if (isOpen()) onDoubleClick();
    });
}

void closeListWindow(QWidget* window) {
    // The frame is recognised by class name; any other parent just leaves the window to close
    // itself.
    if (QWidget* frame = window->parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->close();
    else
        window->close();
}

int currentGridRow(const QTableView* grid) {
    const QModelIndex i = grid->currentIndex();
    // An empty model or no current row gives -1.
    return i.isValid() ? i.row() : -1;
}

void selectGridRow(QTableView* grid, int row) {
    // Negative rows, such as -1 from currentGridRow, are ignored here too, so the two functions
    // can be chained.
    if (row < 0 || row >= grid->model()->rowCount()) return;
    // setCurrentIndex moves the cursor and selectRow highlights the whole row; both are needed for
    // keyboard and display to agree.
    grid->setCurrentIndex(grid->model()->index(row, 0));
    grid->selectRow(row);
}

QString countWithFilter(const QString& count, bool on, bool byName, const QString& name,
                        const QString& flagText) {
    // With the filter off, the count comes back unchanged.
    if (!on) return count;
    QStringList parts;
    // For example, name " 合格 " with byName on gives "名称含“合格”" before `flagText`. `flagText` is
    // appended even when byName is off.
    if (byName) parts << QObject::tr("名称含“%1”").arg(name.trimmed());
    parts << flagText;
    return QObject::tr("%1（已过滤：%2）").arg(count, parts.join(QObject::tr("，")));
}

}  // namespace zelta::widgets
