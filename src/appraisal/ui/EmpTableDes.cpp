/*
 * Drives the employee table designer dialog: the employees handed in, the stored tables of a
 * single selected employee, and a DesignTablePage that edits one table. Selection changes go
 * through acceptSelectionChanged and TableListChange. Both ask about unsaved work through
 * mayLeaveTable before moving on, and restore both lists with returnToShown when the designer
 * stays. The filling_ flag marks selection changes made by the dialog itself, so those handlers
 * ignore them. shownEmployees_ holds the rows the page was set up for, and AcceptListChange renews
 * it, closes the page and relists the tables.
 */
#include "appraisal/ui/EmpTableDes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "appraisal/ui/DesignTablePage.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::appraisal {

TfrmEmpTableDes::TfrmEmpTableDes(db::Database& db, std::vector<DesignObject> employees,
                                 QWidget* parent)
    : QDialog(parent), db_(db), employees_(std::move(employees)) {
    setWindowTitle(tr("员工考核表设计"));
    acceptList_ = new QListWidget(this);
    acceptList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableList_ = new QListWidget(this);
    tableList_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableList_->setContextMenuPolicy(Qt::CustomContextMenu);
    page_ = new DesignTablePage(db, DesignTablePage::Mode::Employee, this);
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setAutoDefault(false);
    page_->buttonRow()->addWidget(exit_);
    menu_ = new QMenu(this);
    n1_ = menu_->addAction(tr("添加考核表"));
    n3_ = menu_->addAction(tr("删除考核表"));

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(tr("被考核者列表"), left));
    leftLayout->addWidget(acceptList_, 3);
    leftLayout->addWidget(new QLabel(tr("考核表名称"), left));
    leftLayout->addWidget(tableList_, 2);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(page_);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 720});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(980, 620);

    // The row index of each item equals its index in employees_, which selectedEmployees relies
    // on. UserRole holds eoId and UserRole + 1 holds accept.
    for (const DesignObject& o : employees_) {
        auto* item = new QListWidgetItem(o.name, acceptList_);
        item->setData(Qt::UserRole, o.eoId);
        item->setData(Qt::UserRole + 1, o.accept);
    }
    connect(acceptList_, &QListWidget::itemSelectionChanged, this,
            &TfrmEmpTableDes::acceptSelectionChanged);
    connect(tableList_, &QListWidget::itemSelectionChanged, this,
            &TfrmEmpTableDes::TableListChange);
    // The menu pops up only while at least one employee is selected, as AcceptListChange sets
    // menuAttached_.
    connect(tableList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (menuAttached_) menu_->popup(tableList_->viewport()->mapToGlobal(at));
    });
    connect(n1_, &QAction::triggered, this, &TfrmEmpTableDes::N1Click);
    connect(n3_, &QAction::triggered, this, &TfrmEmpTableDes::N3Click);
    connect(exit_, &QPushButton::clicked, this, &TfrmEmpTableDes::reject);
    page_->quickHead = [this] { SpeedButton1Click(); };
    // With fewer than two employees this returns nothing, so the page saves one table. With two or
    // more it lists every selected employee in list order, the first included.
    page_->copyTargets = [this] {
        std::vector<CopyTarget> out;
        const auto chosen = selectedEmployees();
        if (chosen.size() < 2) return out;
        for (const DesignObject& o : chosen) out.push_back({o.eoId, o.accept, o.name});
        return out;
    };
    // After a single-employee save the table list is rebuilt and the saved id is selected again,
    // which reopens that table. After a save for several employees there is no single table list
    // to show, so the page closes.
    connect(page_, &DesignTablePage::saved, this, [this](qint64 etId, bool) {
        if (selectedEmployees().size() < 2)
            fillTables(etId);
        else
            page_->closeTable();
    });
    widgets::ImeSwitcher::stamp(this);
    // Everyone chosen in the design window starts selected: one employee shows his tables at
    // once, several are ready for one new table.
    acceptList_->selectAll();
    // Called explicitly so shownEmployees_, the table list and the menu state are set even if no
    // selection change was reported.
    AcceptListChange();
}

// Depends on list rows matching employees_ indices; the list is never sorted or reordered here.
std::vector<DesignObject> TfrmEmpTableDes::selectedEmployees() const {
    std::vector<DesignObject> out;
    for (int r = 0; r < acceptList_->count(); ++r)
        if (acceptList_->item(r)->isSelected()) out.push_back(employees_[static_cast<size_t>(r)]);
    return out;
}

namespace {

// Rows come out ascending, so two results for the same selection compare equal, as shownEmployees_
// comparisons need.
QList<int> selectedRows(const QListWidget* list) {
    QList<int> rows;
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->isSelected()) rows << r;
    return rows;
}

}  // namespace

// Returns true without asking when no table is open or nothing is unsaved. Otherwise it hands the
// page's save and cancel over as the actions for the designer's answers.
bool TfrmEmpTableDes::mayLeaveTable() {
    if (!page_->isOpen() || !page_->isEditing()) return true;
    return widgets::MayLeaveUnsavedWork([this] { return page_->save(); },
                                        [this] { page_->CancelClick(); });
}

// filling_ keeps acceptSelectionChanged from reacting to each setSelected. A row past the end is
// skipped because item() returns null for it.
void TfrmEmpTableDes::selectAccepted(const QList<int>& rows) {
    filling_ = true;
    acceptList_->clearSelection();
    for (int r : rows)
        if (QListWidgetItem* item = acceptList_->item(r)) item->setSelected(true);
    filling_ = false;
}

// An etId of 0 skips the search and clears the selection. filling_ keeps TableListChange from
// opening the found table.
void TfrmEmpTableDes::selectTable(qint64 etId) {
    filling_ = true;
    QListWidgetItem* found = nullptr;
    for (int r = 0; r < tableList_->count() && etId != 0; ++r)
        if (tableList_->item(r)->data(Qt::UserRole).toLongLong() == etId)
            found = tableList_->item(r);
    if (found) {
        tableList_->setCurrentItem(found);
    } else {
        tableList_->clearSelection();
        tableList_->setCurrentItem(nullptr);
    }
    filling_ = false;
}

// The table selection goes back to the open table's id. An id that matches no row, or a closed
// page, leaves no row selected.
void TfrmEmpTableDes::returnToShown() {
    if (selectedRows(acceptList_) != shownEmployees_) selectAccepted(shownEmployees_);
    // the keyboard goes on from one of them, not from the row that was clicked
    if (!shownEmployees_.isEmpty() && !shownEmployees_.contains(acceptList_->currentRow())) {
        filling_ = true;
        acceptList_->setCurrentRow(shownEmployees_.first(), QItemSelectionModel::NoUpdate);
        filling_ = false;
    }
    selectTable(page_->isOpen() ? page_->table().id : 0);
}

// With unsaved edits, the old selection is put back first, so the question and any save run under
// the employees the table was begun for; copyTargets reads the selection. When the designer stays,
// the lists are restored once more from a zero-delay timer, because the list may still apply the
// click after this handler returns. Otherwise the wanted rows are reselected and taken.
void TfrmEmpTableDes::acceptSelectionChanged() {
    if (filling_) return;
    const QList<int> wanted = selectedRows(acceptList_);
    if (wanted == shownEmployees_) return;
    if (page_->isOpen() && page_->isEditing()) {
        // Asked, and saved, with the employees the table was begun for; 取消 keeps them (once
        // more after the click that changed them has been handled in full).
        returnToShown();
        if (!mayLeaveTable()) {
            QTimer::singleShot(0, this, &TfrmEmpTableDes::returnToShown);
            return;
        }
        selectAccepted(wanted);
    }
    AcceptListChange();
}

// With one employee, his tables are listed and his name is shown. With three, the table list is
// emptied, the name is blank and only 添加考核表 applies. With none, the menu does not pop up.
void TfrmEmpTableDes::AcceptListChange() {
    shownEmployees_ = selectedRows(acceptList_);
    page_->closeTable();
    const auto chosen = selectedEmployees();
    if (chosen.size() == 1) {
        fillTables();
        page_->setAcceptDisplay(chosen.front().name);
    } else {
        filling_ = true;
        tableList_->clear();
        filling_ = false;
        page_->setAcceptDisplay({});
    }
    menuAttached_ = !chosen.empty();
    n3_->setEnabled(chosen.size() == 1);
}

// The list is filled under filling_ so that clearing and inserting open nothing. The later
// setCurrentRow runs with filling_ off, so it reaches TableListChange, which opens the table. No
// row is selected unless a listed table has selectEtId.
void TfrmEmpTableDes::fillTables(qint64 selectEtId) {
    filling_ = true;
    tableList_->clear();
    const auto chosen = selectedEmployees();
    if (chosen.size() == 1) {
        std::vector<DesignTable> tables;
        widgets::guarded([&] { tables = ListDesignTables(db_, chosen.front().eoId); });
        for (const DesignTable& t : tables) {
            auto* item = new QListWidgetItem(t.name, tableList_);
            item->setData(Qt::UserRole, t.id);
        }
    }
    filling_ = false;
    for (int r = 0; r < tableList_->count(); ++r)
        if (tableList_->item(r)->data(Qt::UserRole).toLongLong() == selectEtId)
            tableList_->setCurrentRow(r);  // opens it
}

void TfrmEmpTableDes::TableListChange() {
    if (filling_) return;
    auto selected = tableList_->selectedItems();
    const qint64 wanted =
        selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toLongLong();
    if (page_->isOpen() && page_->isEditing()) {
        // A click on the table already open is ignored, which keeps its edits.
        if (wanted != 0 && wanted == page_->table().id) return;
        returnToShown();
        if (!mayLeaveTable()) {
            QTimer::singleShot(0, this, &TfrmEmpTableDes::returnToShown);
            return;
        }
        // a save lists the tables anew
        selectTable(wanted);
        selected = tableList_->selectedItems();
    }
    if (selected.isEmpty()) {
        page_->closeTable();
        return;
    }
    // When OpenTable yields nothing, the page is closed instead.
    std::optional<DesignTable> t;
    widgets::guarded(
        [&] { t = OpenTable(db_, selected.front()->data(Qt::UserRole).toLongLong()); });
    if (t)
        page_->openTable(*t);
    else
        page_->closeTable();
}

// The new table is begun for the first selected employee. With several selected, that is the table
// saved, and the others get copies. The selection is cleared under filling_ so the page is not
// closed before newTable.
void TfrmEmpTableDes::N1Click() {
    const auto chosen = selectedEmployees();
    if (chosen.empty() || !mayLeaveTable()) return;
    filling_ = true;
    tableList_->clearSelection();
    filling_ = false;
    DesignTable t = NewTable(chosen.front().eoId);
    t.acceptMan = chosen.front().accept;
    t.acceptName = chosen.front().name;
    page_->newTable(t);
}

// Requires a selected table and exactly one employee. When the delete fails, the message is shown,
// but the page is still closed and the list refreshed. When guarded reports false, nothing further
// happens.
void TfrmEmpTableDes::N3Click() {
    const auto selected = tableList_->selectedItems();
    const auto chosen = selectedEmployees();
    if (selected.isEmpty() || chosen.size() != 1) return;
    if (!widgets::AskConfirm(deleteTableQuestion())) return;
    db::Outcome o;
    if (!widgets::guarded(
            [&] { o = DeleteTable(db_, selected.front()->data(Qt::UserRole).toLongLong()); }))
        return;
    if (!o) widgets::ShowError(o.message);
    page_->closeTable();
    fillTables();
}

// Sets the main evaluator to the head found for the single selected employee. With several
// employees only a notice appears, and with none, or with no table open, nothing happens.
void TfrmEmpTableDes::SpeedButton1Click() {
    if (!page_->isOpen()) return;
    const auto chosen = selectedEmployees();
    if (chosen.size() >= 2) {
        widgets::ShowInfo(severalEmployeesHeadMessage());
        return;
    }
    if (chosen.empty()) return;
    HeadChoice head;
    if (!widgets::guarded([&] { head = TakeHeadOfEmployee(db_, chosen.front().accept); })) return;
    if (!head.ok()) {
        widgets::ShowInfo(head.message);
        return;
    }
    page_->setMainEvaluator(head.eId, head.name);
}

// The 退 出 button and Esc both come here, so leaving the dialog also asks about unsaved work.
void TfrmEmpTableDes::reject() {
    if (!mayLeaveTable()) return;
    QDialog::reject();
}

}  // namespace zelta::appraisal
