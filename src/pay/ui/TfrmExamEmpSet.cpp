/*
 * A child window that assigns employees to account sets. It shows three lists: the sets, the
 * members of the chosen set with their pay level, and the active employees in no set. ATListChange
 * ties the member list, the caption, the member count and the three buttons to the current set.
 * Add asks for a pay level with PickPayLevel. Move asks for a target set with ChooseAccountSet and
 * then a level. Remove asks nothing. Each command runs its database call inside guarded under a
 * wait cursor, reloads the lists it affects, and shows any error after the cursor is restored.
 */
#include "pay/ui/TfrmExamEmpSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pay/AccountMembers.h"
#include "pay/AccountSets.h"
#include "pay/ui/PayUi.h"
#include "pay/ui/TfrmATSel.h"
#include "pay/ui/TfrmPostClass.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::pay {

namespace {

// Staff rows keep the employee id on column 0. The set list items keep the set id in the same
// role.
constexpr int kIdRole = Qt::UserRole;

// Extended selection lets the user pick several employees with Ctrl or Shift. Only the first four
// columns get fixed widths, so the level column keeps its default width.
QTreeWidget* staffList(const QStringList& headers, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    stylePayList(list);
    list->setColumnCount(headers.size());
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->resizeSection(0, 80);
    list->header()->resizeSection(1, 120);
    list->header()->resizeSection(2, 110);
    list->header()->resizeSection(3, 110);
    return list;
}

// All rows are built first and then added in one call. withLevel adds the fifth cell, so that the
// cells match the five member headers or the four unassigned headers. A head flag shows as 是 or 否.
void fillStaff(QTreeWidget* list, const std::vector<PayStaff>& staff, bool withLevel) {
    list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<int>(staff.size()));
    for (const PayStaff& s : staff) {
        QStringList cells{s.name, s.dpt, s.post, s.head ? QObject::tr("是") : QObject::tr("否")};
        if (withLevel) cells << s.levelName;
        auto* row = new QTreeWidgetItem(cells);
        row->setData(0, kIdRole, s.id);
        rows << row;
    }
    list->addTopLevelItems(rows);
}

}  // namespace

TfrmExamEmpSet::TfrmExamEmpSet(db::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setWindowTitle(tr("员工绩效工资帐套设置"));
    setWindowIcon(payIcon());

    auto* bar = new QToolBar(this);
    refresh_ = new QToolButton(bar);
    refresh_->setText(tr(" 刷  新"));
    ToolButton7_ = new QToolButton(bar);
    ToolButton7_->setText(tr(" 退  出"));
    bar->addWidget(refresh_);
    bar->addWidget(ToolButton7_);

    ATList_ = new QListWidget(this);
    stylePayList(ATList_);
    NowAT_ = new QLabel(this);
    NowAT_->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e99;"));
    EmpList_ = staffList(
        {tr("员工姓名"), tr("所在部门"), tr("所在岗位"), tr("是否部门负责人"), tr("岗位级别")},
        this);
    UnSetList_ =
        staffList({tr("员工姓名"), tr("所在部门"), tr("所在岗位"), tr("是否部门负责人")}, this);
    SetCmd_ = new QPushButton(tr("◀ 加入帐套"), this);
    UnSetCmd_ = new QPushButton(tr("移出帐套 ▶"), this);
    MoveCmd_ = new QPushButton(tr("调整帐套/级别…"), this);
    SetCmd_->setToolTip(tr("把右边选中的员工加入当前帐套（先选择工资级别）"));
    UnSetCmd_->setToolTip(tr("把当前帐套中选中的员工移出帐套"));
    MoveCmd_->setToolTip(tr("把选中的员工转入另一个帐套或改为另一个工资级别"));

    auto* setsPane = new QWidget(this);
    auto* setsLayout = new QVBoxLayout(setsPane);
    setsLayout->setContentsMargins(0, 0, 0, 0);
    setsLayout->addWidget(new QLabel(tr("帐套名称"), setsPane));
    setsLayout->addWidget(ATList_);
    auto* membersPane = new QWidget(this);
    auto* membersLayout = new QVBoxLayout(membersPane);
    membersLayout->setContentsMargins(0, 0, 0, 0);
    membersLayout->addWidget(NowAT_);
    membersLayout->addWidget(EmpList_);
    auto* buttonsPane = new QWidget(this);
    auto* buttonsLayout = new QVBoxLayout(buttonsPane);
    buttonsLayout->setContentsMargins(4, 0, 4, 0);
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(SetCmd_);
    buttonsLayout->addWidget(UnSetCmd_);
    buttonsLayout->addSpacing(24);
    buttonsLayout->addWidget(MoveCmd_);
    buttonsLayout->addStretch();
    auto* freePane = new QWidget(this);
    auto* freeLayout = new QVBoxLayout(freePane);
    freeLayout->setContentsMargins(0, 0, 0, 0);
    freeLayout->addWidget(new QLabel(tr("未设置帐套员工列表"), freePane));
    freeLayout->addWidget(UnSetList_);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(setsPane);
    split->addWidget(membersPane);
    split->addWidget(buttonsPane);
    split->addWidget(freePane);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 0);
    split->setStretchFactor(3, 3);
    split->setSizes({180, 560, 130, 440});

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Even panels hold labels and odd panels hold counts, which is where the 120 and 60 widths
    // come from. Panel 1 is the unassigned count and panel 3 is the member count.
    const QString texts[4] = {tr("未设置帐套员工数："), QString(), tr("当前帐套员工数："),
                              QString()};
    for (int i = 0; i < 4; ++i) {
        status_[i] = new QLabel(texts[i], status);
        status_[i]->setMinimumWidth(i % 2 ? 60 : 120);
        status->addWidget(status_[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(status);

    connect(ATList_, &QListWidget::currentRowChanged, this, &TfrmExamEmpSet::ATListChange);
    connect(SetCmd_, &QPushButton::clicked, this, &TfrmExamEmpSet::SetCmdClick);
    connect(UnSetCmd_, &QPushButton::clicked, this, &TfrmExamEmpSet::UnSetCmdClick);
    connect(MoveCmd_, &QPushButton::clicked, this, &TfrmExamEmpSet::MoveCmdClick);
    // Double-click is a shortcut for the button and does nothing while the button is disabled,
    // that is, while no set is chosen. It acts on every selected row.
    connect(UnSetList_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SetCmd_->isEnabled()) SetCmdClick();
    });
    connect(EmpList_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (UnSetCmd_->isEnabled()) UnSetCmdClick();
    });
    // Refresh reloads everything, exactly as the constructor does.
    connect(refresh_, &QToolButton::clicked, this, &TfrmExamEmpSet::FormCreate);
    connect(ToolButton7_, &QToolButton::clicked, this, [this] { widgets::closeListWindow(this); });

    widgets::ImeSwitcher::stamp(this);
    FormCreate();
}

// ListSets ends with ATListChange, so this reloads the sets, the members, the unassigned
// employees, both counts and the button states.
void TfrmExamEmpSet::FormCreate() {
    const widgets::WaitCursor wait;
    ListSets();
    ListUnassigned();
}

// Out-of-range panels give an empty string instead of indexing past the four labels.
QString TfrmExamEmpSet::statusText(int panel) const {
    return panel >= 0 && panel < 4 ? status_[panel]->text() : QString();
}

// ATListChange is called directly after the refill, so the buttons and the member list always
// match whatever row is current afterwards. If no row is current, the buttons are disabled.
void TfrmExamEmpSet::ListSets() {
    fillAccountSetList(ATList_, db_);
    ATListChange();
}

void TfrmExamEmpSet::ListUnassigned() {
    std::vector<PayStaff> staff;
    // If guarded fails, staff stays empty, so the list is cleared and the count shows 0.
    widgets::guarded([&] { staff = ListUnassignedEmployees(db_); });
    fillStaff(UnSetList_, staff, false);
    status_[1]->setText(QString::number(staff.size()));
}

// With no set, the member list empties and its count shows "0". ATListChange's own no-set branch
// blanks the count instead.
void TfrmExamEmpSet::ListMembers() {
    std::vector<PayStaff> staff;
    if (const qint64 set = selectedSetId())
        widgets::guarded([&] { staff = ListAccountSetMembers(db_, set); });
    fillStaff(EmpList_, staff, true);
    status_[3]->setText(QString::number(staff.size()));
}

qint64 TfrmExamEmpSet::selectedSetId() const {
    const QListWidgetItem* item = ATList_->currentItem();
    return item && ATList_->currentRow() >= 0 ? item->data(kIdRole).toLongLong() : 0;
}

void TfrmExamEmpSet::selectAccountSet(int row) {
    ATList_->setCurrentRow(row);
}

// Rows outside the list are skipped, because topLevelItem returns null for them. NoUpdate moves
// the current item to the first row given without replacing the selection just built.
void TfrmExamEmpSet::selectRows(QTreeWidget* list, const std::vector<int>& rows) {
    list->clearSelection();
    for (const int r : rows)
        if (QTreeWidgetItem* item = list->topLevelItem(r)) item->setSelected(true);
    if (!rows.empty())
        list->setCurrentItem(list->topLevelItem(rows.front()), 0, QItemSelectionModel::NoUpdate);
}

// Returns an empty vector when nothing is selected. Callers treat that as "nothing to do".
std::vector<qint64> TfrmExamEmpSet::selectedIds(const QTreeWidget* list) {
    std::vector<qint64> ids;
    // In list order, whatever order the rows were clicked in.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected()) ids.push_back(item->data(0, kIdRole).toLongLong());
    }
    return ids;
}

void TfrmExamEmpSet::ATListChange() {
    const bool chosen = selectedSetId() != 0;
    if (chosen) {
        // The wait cursor covers only the member reload. Clearing with no set needs none.
        const widgets::WaitCursor wait;
        NowAT_->setText(tr("当前帐套： 【%1】").arg(ATList_->currentItem()->text()) +
                        tr("员工列表"));
        ListMembers();
    } else {
        NowAT_->clear();
        EmpList_->clear();
        status_[3]->clear();
    }
    // All three buttons depend only on a set being chosen. Whether rows are selected is checked
    // when a button is pressed.
    SetCmd_->setEnabled(chosen);
    UnSetCmd_->setEnabled(chosen);
    MoveCmd_->setEnabled(chosen);
}

void TfrmExamEmpSet::SetCmdClick() {
    const qint64 set = selectedSetId();
    const std::vector<qint64> chosen = selectedIds(UnSetList_);
    // Without a set or a selection, the command returns quietly before asking for a level.
    if (!set || chosen.empty()) return;
    const qint64 level = PickPayLevel(db_, this);
    // -1 from PickPayLevel means no level was picked, and nothing is written.
    if (level == -1) return;
    db::Outcome out;
    {
        const widgets::WaitCursor wait;
        widgets::guarded([&] { out = AddMembers(db_, set, level, chosen); });
        // Both lists are reloaded even when the call failed, so they show what the database
        // actually holds.
        ListUnassigned();
        ListMembers();
    }
    // The error is shown after the wait cursor's scope ends, so the message box appears with the
    // normal cursor.
    if (!out) widgets::ShowError(out.message);
}

void TfrmExamEmpSet::UnSetCmdClick() {
    const qint64 set = selectedSetId();
    const std::vector<qint64> chosen = selectedIds(EmpList_);
    // Removal asks for no confirmation. The removed employees reappear in the unassigned list
    // after the reloads below.
    if (!set || chosen.empty()) return;
    db::Outcome out;
    {
        const widgets::WaitCursor wait;
        widgets::guarded([&] { out = RemoveMembers(db_, set, chosen); });
        ListMembers();
        ListUnassigned();
    }
    if (!out) widgets::ShowError(out.message);
}

void TfrmExamEmpSet::MoveCmdClick() {
    const qint64 set = selectedSetId();
    const std::vector<qint64> chosen = selectedIds(EmpList_);
    if (!set) return;
    // Unlike add and remove, an empty selection gets a message here, because Move is the only
    // command that opens dialogs before it acts.
    if (chosen.empty()) {
        widgets::ShowInfo(tr("请先在当前帐套员工列表中选择员工！"));
        return;
    }
    const auto target = ChooseAccountSet(db_, this);
    if (!target) return;
    const qint64 level = PickPayLevel(db_, this);
    if (level == -1) return;
    db::Outcome out;
    {
        const widgets::WaitCursor wait;
        widgets::guarded([&] { out = MoveMembers(db_, set, target->id, level, chosen); });
        // Only the member list is reloaded. Moved employees stay in a set, so the unassigned list
        // does not change.
        ListMembers();
    }
    if (!out) widgets::ShowError(out.message);
}

}  // namespace zelta::pay
