/*
 * Runs the table-design window: an org tree beside a unit tab and an employee tab. Choosing a unit
 * node loads its evaluation object and that object's table list; opening or adding a table shows
 * it in a DesignTablePage on the detail tab. The employee tab lists employee objects under a node
 * after 载入 and passes the selected ones to the employee designer or to the final-corrector setter.
 * Leaving an edited table, by tree, tab, menu or close, goes through mayLeaveTable. The returning_
 * and switchingPage_ flags keep the selection changes the code makes from re-entering the
 * handlers.
 */
#include "appraisal/ui/TableDesWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ActionIndex.h"
#include "app/Session.h"
#include "app/ui/TfrmMain.h"
#include "appraisal/ui/DesignTablePage.h"
#include "appraisal/ui/EmpTableDes.h"
#include "appraisal/ui/EmployeeObjectModel.h"
#include "exchange/ui/TableExportCommand.h"
#include "widgets/EmployeePicker.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/ListWindowParts.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmEmpFilter.h"
#include "widgets/WaitCursor.h"

namespace zelta::appraisal {

// Builds and connects both tabs, then loads the design project; without a project, the tree stays
// empty and a notice is shown. The closing EmpTreeChange call sets the header, lists and button
// states for the tree's starting node.
TfrmTableDes::TfrmTableDes(db::Database& db, QWidget* parent)
    : QWidget(parent), db_(db), empModel_(new EmployeeObjectModel(this)) {
    setWindowTitle(tr("考核表设计"));
    setAttribute(Qt::WA_DeleteOnClose);
    tree_ = new widgets::PathTreeView(org::TreeKind::Org, this);
    tree_->enablePeopleSearch(db_);
    tabs_ = new QTabWidget(this);

    // Unit tab: the object's header, then its table list and the open table.
    auto* unitTab = new QWidget(tabs_);
    unitName_ = newReadOnlyField(unitTab);
    unitPower_ = newReadOnlyField(unitTab);
    unitPower_->setMaximumWidth(80);
    unitComplete_ = new QCheckBox(tr("考核表设计完毕否"), unitTab);
    // The checkbox only displays the object's complete flag; it ignores the mouse and takes no
    // focus, so the user cannot toggle it.
    unitComplete_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unitComplete_->setFocusPolicy(Qt::NoFocus);
    corrector_ = newReadOnlyField(unitTab);
    correctorCmd_ = new QToolButton(unitTab);
    correctorCmd_->setText(QStringLiteral("…"));
    correctorCmd_->setToolTip(tr("指定最终修正者"));
    noObject_ = new QLabel(tr("该机构在当前考核项目中没有考核对象"), unitTab);
    noObject_->setStyleSheet(QStringLiteral("color: #c00000"));
    auto* header = new QGridLayout;
    header->addWidget(new QLabel(tr("机构名称"), unitTab), 0, 0);
    header->addWidget(unitName_, 0, 1);
    header->addWidget(new QLabel(tr("当前考核表权重和"), unitTab), 0, 2);
    auto* powerBox = new QHBoxLayout;
    powerBox->addWidget(unitPower_);
    powerBox->addWidget(new QLabel(QStringLiteral("%"), unitTab));
    header->addLayout(powerBox, 0, 3);
    header->addWidget(unitComplete_, 0, 4);
    header->addWidget(new QLabel(tr("最终修正者"), unitTab), 1, 0);
    auto* correctorBox = new QHBoxLayout;
    correctorBox->addWidget(corrector_, 1);
    correctorBox->addWidget(correctorCmd_);
    header->addLayout(correctorBox, 1, 1);
    header->addWidget(noObject_, 1, 2, 1, 3);
    header->setColumnStretch(1, 1);

    pc1_ = new QTabWidget(unitTab);
    tableList_ = new QTreeWidget(pc1_);
    tableList_->setRootIsDecorated(false);
    tableList_->setColumnCount(TableColumnCount);
    tableList_->setHeaderLabels(
        {tr("考核表名称"), tr("被考核者"), tr("考核者"), tr("表分值"), tr("所占权重")});
    tableList_->header()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    tableList_->header()->setStretchLastSection(false);
    tableList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // One unit-mode page serves every unit; PC1Change, N1Click, N3Click and closeUnit open and
    // close tables in it.
    page_ = new DesignTablePage(db, DesignTablePage::Mode::Unit, pc1_);
    auto* detail = new QWidget(pc1_);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->addWidget(page_);
    pc1_->addTab(tableList_, tr("机构考核表列表"));
    pc1_->addTab(detail, tr("机构考核表明细"));
    auto* unitLayout = new QVBoxLayout(unitTab);
    unitLayout->addLayout(header);
    unitLayout->addWidget(pc1_, 1);

    listMenu_ = new QMenu(this);
    n1_ = listMenu_->addAction(tr("添加考核表"));
    n3_ = listMenu_->addAction(tr("删除考核表"));

    // Employee tab.
    auto* empTab = new QWidget(tabs_);
    empGrid_ = new QTableView(empTab);
    empGrid_->setModel(empModel_);
    empGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    empGrid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    empGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    empGrid_->verticalHeader()->hide();
    empGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    empGrid_->horizontalHeader()->setStretchLastSection(true);
    empGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    empMenu_ = new QMenu(this);
    n6_ = empMenu_->addAction(tr("设计考核表"));
    n8_ = empMenu_->addAction(tr("指定最终主评者"));
    load_ = new QPushButton(tr("载 入"), empTab);
    filter_ = new QPushButton(tr("过 虑"), empTab);
    design_ = new QPushButton(tr("设 计"), empTab);
    exit_ = new QPushButton(tr("退 出"), empTab);
    auto* empButtons = new QHBoxLayout;
    for (QPushButton* b : {load_, filter_, design_}) empButtons->addWidget(b);
    empButtons->addStretch();
    empButtons->addWidget(exit_);
    auto* empLayout = new QVBoxLayout(empTab);
    empLayout->addWidget(empGrid_, 1);
    empLayout->addLayout(empButtons);

    tabs_->addTab(unitTab, tr("组织考核"));
    tabs_->addTab(empTab, tr("员工考核"));
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(tabs_);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 900});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmTableDes::EmpTreeChange);
    connect(pc1_, &QTabWidget::currentChanged, this, &TfrmTableDes::PC1Change);
    connect(tableList_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!tableList_->currentItem()) return;
        // The double-clicked item is already current, so PC1Change opens exactly that table.
        pc1_->setCurrentIndex(DetailPage);  // runs PC1Change
    });
    connect(tableList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (unit_) listMenu_->popup(tableList_->viewport()->mapToGlobal(at));
    });
    connect(n1_, &QAction::triggered, this, &TfrmTableDes::N1Click);
    connect(n3_, &QAction::triggered, this, &TfrmTableDes::N3Click);
    connect(correctorCmd_, &QToolButton::clicked, this, &TfrmTableDes::SpeedButton4Click);
    // The sheet name is empty when no unit object is loaded.
    page_->quickHead = [this] { SpeedButton1Click(); };
    page_->exportSheetName = [this] { return unit_ ? unit_->name : QString(); };
    // After every save, the list is refilled with the saved table kept current, and the header is
    // re-read so the weight total and completion flag shown match the database.
    connect(page_, &DesignTablePage::saved, this, [this](qint64 etId, bool) {
        fillTableList(etId);
        refreshUnit();
    });
    connect(empGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (empModel_->isOpen()) empMenu_->popup(empGrid_->viewport()->mapToGlobal(at));
    });
    connect(empGrid_, &QTableView::doubleClicked, this, &TfrmTableDes::DesCmdClick);
    connect(n6_, &QAction::triggered, this, &TfrmTableDes::DesCmdClick);
    connect(n8_, &QAction::triggered, this, &TfrmTableDes::N8Click);
    connect(load_, &QPushButton::clicked, this, &TfrmTableDes::EmpLoadClick);
    connect(filter_, &QPushButton::clicked, this, &TfrmTableDes::EmpFilterClick);
    connect(design_, &QPushButton::clicked, this, &TfrmTableDes::DesCmdClick);
    connect(exit_, &QPushButton::clicked, this, [this] { widgets::closeListWindow(this); });

    widgets::ImeSwitcher::stamp(this);
    // project_ stays empty when the read fails or finds nothing; the code that reads by project id
    // checks project_, or unit_ (which is only set with a project), first.
    widgets::guarded([&] { project_ = LoadDesignProject(db_); });
    if (project_) {
        setWindowTitle(project_->caption());
        widgets::guarded([&] {
            tree_->showTree(org::LoadScopedOrgTree(db_, true, app::Session::currentDataScope(),
                                                   app::Session::currentUserId()));
        });
    } else {
        widgets::ShowInfo(noProjectMessage());
    }
    EmpTreeChange();
}

void TfrmTableDes::closeEvent(QCloseEvent* event) {
    // A unit table being designed is not dropped unasked when the window goes.
    if (!mayLeaveTable()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Returns true at once when no table is open or the open table has no edits. Otherwise the save
// goes through the page and the cancel drops the page's edits. Because the tab is restored only
// when leaving goes on, a user who stays is left looking at the table.
bool TfrmTableDes::mayLeaveTable() {
    if (!page_->isOpen() || !page_->isEditing()) return true;
    // The question is asked over the table it is about; the user goes back to the tab he was
    // on once he has answered it.
    const int tab = tabs_->currentIndex();
    tabs_->setCurrentIndex(UnitTab);
    const bool leave = widgets::MayLeaveUnsavedWork([this] { return page_->save(); },
                                                    [this] { page_->CancelClick(); });
    if (leave) tabs_->setCurrentIndex(tab);
    return leave;
}

// Puts the tree back on shownNode_ (clearing it when none was shown) and the pages back on the
// detail page while a table is open. returning_ is set, so EmpTreeChange and PC1Change ignore the
// changes this causes.
void TfrmTableDes::returnToShown() {
    returning_ = true;
    QTreeWidgetItem* item = shownNode_ ? tree_->itemFor(*shownNode_) : nullptr;
    if (tree_->currentItem() != item || (item && !item->isSelected())) tree_->setCurrentItem(item);
    if (page_->isOpen()) pc1_->setCurrentIndex(DetailPage);
    returning_ = false;
}

// Example: a table on unit A is being edited and the user clicks unit B. The tree goes back to A,
// the question is asked, and only if leaving goes on is the tree moved to B, with returning_ set
// so this handler is not re-entered. The employee list is then dropped; a unit node loads its
// header, and anything else clears it.
void TfrmTableDes::EmpTreeChange() {
    if (returning_) return;
    auto node = tree_->currentNode();
    // Comparing with shownNode_ detects a real move, so selecting the node already shown never
    // asks.
    const std::optional<qint64> wanted = node ? std::optional<qint64>(node->id) : std::nullopt;
    if (wanted != shownNode_ && page_->isOpen() && page_->isEditing()) {
        // Asked with the tree still on the table's unit; 取消 keeps it there (once more after
        // the click that moved it has been handled in full).
        returnToShown();
        if (!mayLeaveTable()) {
            QTimer::singleShot(0, this, &TfrmTableDes::returnToShown);
            return;
        }
        returning_ = true;
        tree_->setCurrentItem(wanted ? tree_->itemFor(*wanted) : nullptr);
        returning_ = false;
        node = tree_->currentNode();
    }
    shownNode_ = wanted;
    closeEmployees();
    if (!node || !project_ || node->isRoot()) {
        closeUnit();
    } else if (node->idClass == org::UnitNode) {
        openUnit(node->id, node->text);
        // switchingPage_ makes PC1Change skip this switch, because openUnit and closeUnit have
        // already closed the page's table.
        switchingPage_ = true;
        pc1_->setCurrentIndex(ListPage);
        switchingPage_ = false;
    } else {
        closeUnit();
        switchingPage_ = true;
        pc1_->setCurrentIndex(ListPage);
        switchingPage_ = false;
    }
    updateButtons();
}

// Starts from closeUnit, so the previous unit's table and list are dropped first. When no object
// is found, the tree's name is still shown and showUnit raises the no-object notice.
void TfrmTableDes::openUnit(qint64 stId, const QString& name) {
    closeUnit();
    unitSelected_ = true;
    widgets::guarded([&] { unit_ = ListUnitObject(db_, project_->id, stId); });
    if (!unit_) unitName_->setText(name);
    showUnit();
    fillTableList();
}

void TfrmTableDes::closeUnit() {
    unitSelected_ = false;
    unit_.reset();
    page_->closeTable();
    tableList_->clear();
    showUnit();
}

// Re-reads the object by its accept id after a save, delete or corrector change; a failed read
// leaves the previous unit_ in place.
void TfrmTableDes::refreshUnit() {
    if (!unit_ || !project_) return;
    const qint64 stId = unit_->accept;
    widgets::guarded([&] { unit_ = ListUnitObject(db_, project_->id, stId); });
    showUnit();
}

// Every field follows from unit_ and unitSelected_. With no unit selected, all fields are empty
// and the notice is hidden. With a unit selected but no object, only the tree's name and the red
// notice show.
void TfrmTableDes::showUnit() {
    if (unit_) unitName_->setText(unit_->name);
    if (!unitSelected_) unitName_->clear();
    // A missing object counts as 0, so the warning style never applies to it. For example,
    // nowPower 120 gives red bold text and the tooltip, while exactly 100 does not.
    const int power = unit_ ? unit_->nowPower : 0;
    unitPower_->setText(unit_ ? QString::number(power) : QString());
    // A total above 100 is shown as it is, in red, with the reason.
    unitPower_->setStyleSheet(power > 100 ? QStringLiteral("QLineEdit { background: #f4f4f4; "
                                                           "color: #c00000; font-weight: bold; }")
                                          : QStringLiteral("QLineEdit { background: #f4f4f4; }"));
    unitPower_->setToolTip(power > 100 ? tr("权重和超过 100，请删除或调整考核表") : QString());
    unitComplete_->setChecked(unit_ && unit_->complete);
    corrector_->setText(unit_ ? unit_->adminName : QString());
    correctorCmd_->setEnabled(unit_.has_value());
    noObject_->setVisible(unitSelected_ && !unit_);
}

// Rebuilds the list for the current object and makes the table whose id is selectEtId current.
// Each item's table id is stored as UserRole data on the name column, where PC1Change and N3Click
// read it back.
void TfrmTableDes::fillTableList(qint64 selectEtId) {
    tableList_->clear();
    if (!unit_) return;
    std::vector<DesignTable> tables;
    if (!widgets::guarded([&] { tables = ListDesignTables(db_, unit_->eoId); })) return;
    for (const DesignTable& t : tables) {
        auto* item = new QTreeWidgetItem(tableList_);
        item->setText(ColName, t.name);
        item->setText(ColAccept, t.acceptName);
        item->setText(ColAdmin, t.adminName);
        // With 'g' and 12 digits, 100 shows as 100 and 87.5 as 87.5, with no trailing zeros.
        item->setText(ColTotal, QString::number(t.nowTotal, 'g', 12));
        item->setText(ColPower, QString::number(t.power));
        item->setData(ColName, Qt::UserRole, t.id);
        if (t.id == selectEtId) tableList_->setCurrentItem(item);
    }
}

// Opens the current list item's table when the detail page is shown and closes the page otherwise.
// Leaving the detail page with edits pending is asked first, as in EmpTreeChange. Asking forces
// the page back to detail, so once leaving goes on, the list page is set again under
// switchingPage_.
void TfrmTableDes::PC1Change() {
    if (switchingPage_ || returning_) return;
    if (pc1_->currentIndex() != DetailPage && page_->isOpen() && page_->isEditing()) {
        returnToShown();
        if (!mayLeaveTable()) {
            QTimer::singleShot(0, this, &TfrmTableDes::returnToShown);
            return;
        }
        switchingPage_ = true;
        pc1_->setCurrentIndex(ListPage);
        switchingPage_ = false;
    }
    QTreeWidgetItem* item = tableList_->currentItem();
    if (pc1_->currentIndex() == DetailPage && item) {
        const qint64 etId = item->data(ColName, Qt::UserRole).toLongLong();
        std::optional<DesignTable> t;
        // A failed read leaves t empty, so the page is closed rather than left on the previous
        // table.
        widgets::guarded([&] { t = OpenTable(db_, etId); });
        if (t)
            page_->openTable(*t);
        else
            page_->closeTable();
    } else {
        page_->closeTable();
    }
}

// Asks about pending edits first, then shows the detail page without running PC1Change, which
// would open the list's current table, and starts an unsaved table for the unit object.
void TfrmTableDes::N1Click() {
    if (!unit_ || !mayLeaveTable()) return;
    switchingPage_ = true;
    pc1_->setCurrentIndex(DetailPage);
    switchingPage_ = false;
    page_->newTable(NewTable(unit_->eoId));
}

// Deletes the list's current table after confirmation; the list and header are re-read after the
// attempt.
void TfrmTableDes::N3Click() {
    QTreeWidgetItem* item = tableList_->currentItem();
    if (!unit_ || !item) return;
    if (!widgets::AskConfirm(deleteTableQuestion())) return;
    const qint64 etId = item->data(ColName, Qt::UserRole).toLongLong();
    db::Outcome o;
    if (!widgets::guarded([&] { o = DeleteTable(db_, etId); })) return;
    if (!o) widgets::ShowError(o.message);
    if (page_->isOpen() && page_->table().id == etId) page_->closeTable();
    fillTableList();
    refreshUnit();
}

// Runs through the page's quickHead hook: it takes the head of the current tree node as the open
// table's self evaluator, or shows the returned message when no head can be taken.
void TfrmTableDes::SpeedButton1Click() {
    const auto node = tree_->currentNode();
    if (!page_->isOpen() || !node) return;
    HeadChoice head;
    if (!widgets::guarded([&] { head = TakeUnitHead(db_, *node); })) return;
    if (!head.ok()) {
        widgets::ShowInfo(head.message);
        return;
    }
    page_->setSelfEvaluator(head.eId, head.name);
}

void TfrmTableDes::SpeedButton4Click() {
    if (!unit_) return;
    const auto picked = widgets::PickEmployee(db_, this);
    // unit_ is tested again after the modal picker returns, because the tree may have changed
    // while the picker was open.
    if (!picked || !unit_) return;
    db::Outcome o;
    if (!widgets::guarded(
            [&] { o = SetFinalCorrector(db_, {unit_->eoId}, picked->eId, picked->name); }))
        return;
    if (!o) widgets::ShowError(o.message);
    refreshUnit();
}

void TfrmTableDes::closeEmployees() {
    loadedNode_.reset();
    empModel_->close();
}

// Reads the objects under loadedNode_ with the current filter and replaces the model's rows; a
// failed read leaves the old rows shown.
void TfrmTableDes::reloadEmployees() {
    if (!loadedNode_ || !project_) return;
    std::vector<DesignObject> rows;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded([&] {
                rows = ListEmployeeObjects(db_, project_->id, *loadedNode_,
                                           org::staffFilterCondition(filterState_));
            }))
            return;
    }
    empModel_->setRows(std::move(rows));
}

// Selection is kept by row number, not by object, so after a reload the same positions are
// selected again.
void TfrmTableDes::reloadEmployeesKeepingSelection() {
    QList<int> keep;
    for (const QModelIndex& i : empGrid_->selectionModel()->selectedRows()) keep << i.row();
    reloadEmployees();
    for (int r : keep)
        empGrid_->selectionModel()->select(empModel_->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The filter is reset, so a new load always starts from the node's whole list. The first row is
// selected so that 设计 has a target at once.
void TfrmTableDes::EmpLoadClick() {
    const auto node = tree_->currentNode();
    if (!node || node->isRoot() || !project_) return;
    filterState_ = {};
    QCoreApplication::processEvents();
    loadedNode_ = node;
    reloadEmployees();
    if (empModel_->rowCount() > 0) empGrid_->selectRow(0);
    updateButtons();
}

// The head-only option is hidden and forced off, so this filter never limits the list to heads.
void TfrmTableDes::EmpFilterClick() {
    if (!empModel_->isOpen()) return;
    widgets::TfrmEmpFilter dialog(this);
    dialog.headCheck()->hide();
    if (dialog.exec() != QDialog::Accepted) return;
    filterState_ = dialog.filter();
    filterState_.headsOnly = false;
    reloadEmployees();
    updateButtons();
}

// The selected rows are sorted, so the objects come out in grid order from top to bottom whatever
// order they were selected in.
std::vector<DesignObject> TfrmTableDes::selectedEmployees() const {
    std::vector<DesignObject> out;
    if (!empModel_->isOpen()) return out;
    QModelIndexList rows = empGrid_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : rows) out.push_back(empModel_->at(i.row()));
    return out;
}

// Opens the employee designer modally for the selected objects; with no rows or no selection, it
// does nothing.
void TfrmTableDes::DesCmdClick() {
    if (!empModel_->isOpen() || empModel_->rowCount() == 0) return;
    const std::vector<DesignObject> chosen = selectedEmployees();
    if (chosen.empty()) return;
    TfrmEmpTableDes designer(db_, chosen, this);
    designer.exec();
    // The grid shows the new weight totals and design flags.
    reloadEmployeesKeepingSelection();
    updateButtons();
}

// Sets one picked employee as final corrector of every selected object in a single call, then
// reloads the grid, keeping the selection.
void TfrmTableDes::N8Click() {
    if (!empModel_->isOpen()) return;
    const std::vector<DesignObject> chosen = selectedEmployees();
    if (chosen.empty()) return;
    const auto picked = widgets::PickEmployee(db_, this);
    if (!picked) return;
    std::vector<qint64> ids;
    for (const DesignObject& o : chosen) ids.push_back(o.eoId);
    db::Outcome o;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded([&] { o = SetFinalCorrector(db_, ids, picked->eId, picked->name); }))
            return;
    }
    if (!o) widgets::ShowError(o.message);
    reloadEmployeesKeepingSelection();
}

// 载入 needs a non-root node and a project, the employee actions need a loaded list with rows, and
// the table-list actions need a unit object.
void TfrmTableDes::updateButtons() {
    const auto node = tree_->currentNode();
    load_->setEnabled(project_ && node && !node->isRoot());
    const bool rows = empModel_->isOpen() && empModel_->rowCount() > 0;
    filter_->setEnabled(rows);
    design_->setEnabled(rows);
    n6_->setEnabled(rows);
    n8_->setEnabled(rows);
    n1_->setEnabled(unit_.has_value());
    n3_->setEnabled(unit_.has_value());
}

void registerDesignWindows() {
    app::TfrmMain::registerAction(app::action::TableDes, app::WindowKind::Child, [](QWidget*) {
        return new TfrmTableDes(app::TfrmMain::instance()->database());
    });
    exchange::registerTableExportCommands();
}

}  // namespace zelta::appraisal
