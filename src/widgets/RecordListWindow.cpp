/*
 * Builds the common frame of the record-list windows: a record grid, a footer label, six fixed
 * buttons and a grid menu, with the button clicks routed to pure virtual slots that a subclass
 * implements. The constructor creates the widgets and connects them. The subclass then calls
 * layOut once, to place them beside its own left-hand widget and extra buttons and to fill the
 * menu. It calls watchTree to follow its class tree. Button states come from updateListButtons,
 * where everything except "载 入" follows isListOpen.
 */
#include "widgets/RecordListWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include "widgets/ImeSwitcher.h"
#include "widgets/ListWindowParts.h"

namespace zelta::widgets {

RecordListWindow::RecordListWindow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The grid starts with no model, so the subclass must set one before rows can show.
    grid_ = newRecordGrid(nullptr, this);
    // With a custom policy the grid emits customContextMenuRequested instead of showing a default
    // menu, which leaves the right click to the menu wiring set up in layOut.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    footer_ = new QLabel(this);
    load_ = new QPushButton(tr("载 入"), this);
    add_ = new QPushButton(tr("新 增"), this);
    edit_ = new QPushButton(tr("编 辑"), this);
    delete_ = new QPushButton(tr("删 除"), this);
    filter_ = new QPushButton(tr("过 虑"), this);
    exit_ = new QPushButton(tr("退 出"), this);
    menu_ = new QMenu(this);

    connect(load_, &QPushButton::clicked, this, &RecordListWindow::LoadClick);
    connect(add_, &QPushButton::clicked, this, &RecordListWindow::AddClick);
    connect(edit_, &QPushButton::clicked, this, &RecordListWindow::EditClick);
    connect(delete_, &QPushButton::clicked, this, &RecordListWindow::DeleteClick);
    connect(filter_, &QPushButton::clicked, this, &RecordListWindow::FilterClick);
    // The only button not routed to a virtual slot; it closes through closeListWindow.
    connect(exit_, &QPushButton::clicked, this, [this] { closeListWindow(this); });
    ImeSwitcher::stamp(this);
}

void RecordListWindow::layOut(QWidget* left, std::initializer_list<QPushButton*> more,
                              const QStringList& menuTexts, int separatorBefore,
                              std::function<void()> onDoubleClick) {
    // Kept so that updateListButtons can enable the subclass's extra buttons together with the
    // list-dependent ones.
    more_.assign(more.begin(), more.end());
    std::vector<QPushButton*> buttons{load_, add_, edit_, delete_, filter_};
    buttons.insert(buttons.end(), more_.begin(), more_.end());
    layOutListWindow(this, left, grid_, footer_, buttons, exit_);
    // Separators are not pushed into entries_, so menuEntry(i) still matches menuTexts[i]. For
    // example, with three texts and separatorBefore 2 the separator lands before the third entry;
    // a value outside 0..size-1, such as -1, adds none.
    for (int e = 0; e < menuTexts.size(); ++e) {
        if (e == separatorBefore) menu_->addSeparator();
        entries_.push_back(menu_->addAction(menuTexts[e]));
    }
    wireGridMenu(
        this, grid_, menu_, [this] { return isListOpen(); }, std::move(onDoubleClick));
}

void RecordListWindow::watchTree(QTreeWidget* tree) {
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
        // The list is closed first, so that updateButtons sees it closed.
        closeList();
        updateButtons();
    });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click loads only when "载 入" is enabled, which mirrors the button.
        if (load_->isEnabled()) LoadClick();
    });
}

int RecordListWindow::currentRow() const {
    return currentGridRow(grid_);
}

void RecordListWindow::updateListButtons(bool classChosen) {
    load_->setEnabled(classChosen);
    // Add, edit, delete and filter follow the open list and ignore classChosen.
    for (QPushButton* b : {add_, edit_, delete_, filter_}) b->setEnabled(isListOpen());
    for (QPushButton* b : more_) b->setEnabled(isListOpen());
}

void RecordListWindow::selectRow(int row) {
    selectGridRow(grid_, row);
}

}  // namespace zelta::widgets
