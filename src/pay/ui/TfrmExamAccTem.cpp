/*
 * A child window that manages performance-pay account sets and their pay items. The set list on
 * the left drives everything else: changing its current row runs ATListChange, which sets the
 * caption and reloads the item tree through ListItems. Each set or item action follows the same
 * path. It reads input, checks it against what is shown, calls the database inside
 * widgets::guarded, shows the outcome's message on failure, and then reloads the set list or the
 * item list. Item rows carry their id and type in item data so that userItemSelected can refuse
 * system items. Closing this window also closes the membership and pay windows in the main window.
 */
#include "pay/ui/TfrmExamAccTem.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/TfrmMain.h"
#include "pay/AccountSets.h"
#include "pay/ui/PayUi.h"
#include "pay/ui/TfrmEExpr.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"

namespace zelta::pay {

namespace {

// Item rows keep these on their name column. selectedSetId reads the set id from the same role on
// the set list's items.
constexpr int kIdRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;

QToolButton* toolButton(const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

TfrmExamAccTem::TfrmExamAccTem(db::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    setWindowTitle(tr("绩效工资帐套管理"));
    setWindowIcon(payIcon());

    // Each action lives in a drop-down menu on the toolbar, doubles as the list's context menu,
    // and is also attached to its list for its shortcut.
    ATPM_ = new QMenu(this);
    N1_ = ATPM_->addAction(tr("新建帐套"));
    N2_ = ATPM_->addAction(tr("删除帐套"));
    N3_ = ATPM_->addAction(tr("编辑帐套"));
    AIPM_ = new QMenu(this);
    N6_ = AIPM_->addAction(tr("新建项目"));
    N8_ = AIPM_->addAction(tr("删除项目"));
    N10_ = AIPM_->addAction(tr("编辑项目"));
    AIPM_->addSeparator();
    N12_ = AIPM_->addAction(tr("项目属性"));

    auto* bar = new QToolBar(this);
    auto* sets = toolButton(tr(" 帐  套"), bar);
    sets->setMenu(ATPM_);
    sets->setPopupMode(QToolButton::InstantPopup);
    auto* items = toolButton(tr("工资项目"), bar);
    items->setMenu(AIPM_);
    items->setPopupMode(QToolButton::InstantPopup);
    ToolButton1_ = toolButton(tr(" 刷  新"), bar);
    ToolButton7_ = toolButton(tr(" 退  出"), bar);
    bar->addWidget(sets);
    bar->addWidget(items);
    bar->addSeparator();
    bar->addWidget(ToolButton1_);
    bar->addWidget(ToolButton7_);

    ATList_ = new QListWidget(this);
    stylePayList(ATList_);
    // Right-clicks emit customContextMenuRequested. The handler below maps the position from
    // viewport coordinates to global ones before it pops up the menu.
    ATList_->setContextMenuPolicy(Qt::CustomContextMenu);
    NowAT_ = new QLabel(this);
    NowAT_->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e99;"));
    ItemList_ = new QTreeWidget(this);
    stylePayList(ItemList_);
    ItemList_->setColumnCount(ItemColumnCount);
    ItemList_->setHeaderLabels({tr("工资项目名称"), tr("初始工资（元）"), tr("项目类型")});
    ItemList_->setContextMenuPolicy(Qt::CustomContextMenu);
    ItemList_->header()->resizeSection(ColName, 220);
    ItemList_->header()->resizeSection(ColInitial, 160);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(tr("帐套名称"), left));
    leftLayout->addWidget(ATList_);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(NowAT_);
    rightLayout->addWidget(ItemList_);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({240, 660});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(split);

    // Keyboard: the set entries act on the set list, the item entries on the item list.
    N1_->setShortcut(QKeySequence(Qt::Key_Insert));
    N2_->setShortcut(QKeySequence::Delete);
    N3_->setShortcut(QKeySequence(Qt::Key_F2));
    N6_->setShortcut(QKeySequence(Qt::Key_Insert));
    N8_->setShortcut(QKeySequence::Delete);
    N10_->setShortcut(QKeySequence(Qt::Key_F2));
    N12_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    // Insert, Delete and F2 are each bound to one set action and one item action. WidgetShortcut
    // plus adding each action to its own list makes a key fire only in the list that has focus.
    // Without this, the same key on two actions in one window would be ambiguous and would trigger
    // neither.
    for (QAction* a : {N1_, N2_, N3_}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        ATList_->addAction(a);
    }
    for (QAction* a : {N6_, N8_, N10_, N12_}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        ItemList_->addAction(a);
    }

    connect(ATList_, &QListWidget::currentRowChanged, this, &TfrmExamAccTem::ATListChange);
    // Double-clicking a set renames it, the same as F2.
    connect(ATList_, &QListWidget::itemDoubleClicked, this, &TfrmExamAccTem::N3Click);
    connect(ATList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ATPM_->popup(ATList_->viewport()->mapToGlobal(pos)); });
    // Double-clicking an item opens its properties, the same as Alt+Return.
    connect(ItemList_, &QTreeWidget::itemDoubleClicked, this, &TfrmExamAccTem::N12Click);
    connect(ItemList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { AIPM_->popup(ItemList_->viewport()->mapToGlobal(pos)); });
    connect(N1_, &QAction::triggered, this, &TfrmExamAccTem::N1Click);
    connect(N2_, &QAction::triggered, this, &TfrmExamAccTem::N2Click);
    connect(N3_, &QAction::triggered, this, &TfrmExamAccTem::N3Click);
    connect(N6_, &QAction::triggered, this, &TfrmExamAccTem::N6Click);
    connect(N8_, &QAction::triggered, this, &TfrmExamAccTem::N8Click);
    connect(N10_, &QAction::triggered, this, &TfrmExamAccTem::N10Click);
    connect(N12_, &QAction::triggered, this, &TfrmExamAccTem::N12Click);
    connect(ToolButton1_, &QToolButton::clicked, this, &TfrmExamAccTem::ToolButton1Click);
    connect(ToolButton7_, &QToolButton::clicked, this, [this] { widgets::closeListWindow(this); });

    widgets::ImeSwitcher::stamp(this);
    // This runs last, after every widget and connection exists.
    ListSets();
}

// Refills the sets and leaves the caption and the item tree empty until a set is chosen again. It
// runs after every set create, delete or rename and on refresh.
void TfrmExamAccTem::ListSets() {
    fillAccountSetList(ATList_, db_);
    NowAT_->clear();
    ItemList_->clear();
}

// Returns 0 when nothing is current. Callers treat 0 as "no set chosen", so an id of 0 never
// counts as a set.
qint64 TfrmExamAccTem::selectedSetId() const {
    const QListWidgetItem* item = ATList_->currentItem();
    return item && ATList_->currentRow() >= 0 ? item->data(kIdRole).toLongLong() : 0;
}

// Changing the current row this way emits currentRowChanged, so ATListChange runs just as it does
// for a click.
void TfrmExamAccTem::selectAccountSet(int row) {
    ATList_->setCurrentRow(row);
}

// Rows outside the tree are ignored. With 3 items, row 5 or row -1 does nothing.
void TfrmExamAccTem::selectItem(int row) {
    if (row >= 0 && row < ItemList_->topLevelItemCount())
        ItemList_->setCurrentItem(ItemList_->topLevelItem(row));
}

// With no set chosen, both the caption and the item tree are emptied, so items from an earlier set
// never stay on screen.
void TfrmExamAccTem::ATListChange() {
    if (!selectedSetId()) {
        NowAT_->clear();
        ItemList_->clear();
        return;
    }
    NowAT_->setText(tr("当前帐套： %1").arg(ATList_->currentItem()->text()));
    ListItems();
}

// The tree is cleared first. If the load fails inside guarded, the tree stays empty rather than
// showing stale rows.
void TfrmExamAccTem::ListItems() {
    ItemList_->clear();
    const qint64 set = selectedSetId();
    if (!set) return;
    std::vector<PayItem> items;
    widgets::guarded([&] { items = ListPayItems(db_, set); });
    for (const PayItem& i : items) {
        auto* row = new QTreeWidgetItem(ItemList_,
                                        {i.name, i.initial.toString(), payItemTypeLabel(i.type)});
        row->setIcon(ColName, payIcon());
        row->setTextAlignment(ColInitial, Qt::AlignRight | Qt::AlignVCenter);
        // The id and type are stored on the name column. userItemSelected reads them from that
        // same column.
        row->setData(ColName, kIdRole, i.id);
        row->setData(ColName, kTypeRole, i.type);
    }
}

// An empty input ends the command without a database call.
void TfrmExamAccTem::N1Click() {
    const QString name = widgets::InputText(tr("新增帐套"), tr("新帐套名称："), QString());
    if (name.isEmpty()) return;
    // The duplicate check is an exact, case-sensitive match against the names currently listed.
    // "A" and "a", or a name with a trailing space, pass it.
    for (int i = 0; i < ATList_->count(); ++i) {
        if (ATList_->item(i)->text() == name) {
            widgets::ShowError(tr("新建失败：帐套有重复！"));
            return;
        }
    }
    PayOutcome out;
    // If guarded fails, the command returns without a refresh. A refused outcome is reported, and
    // the list is still refreshed.
    if (!widgets::guarded([&] { out = CreateAccountSet(db_, name); })) return;
    if (!out) widgets::ShowError(out.message);
    ListSets();
}

void TfrmExamAccTem::N2Click() {
    const qint64 id = selectedSetId();
    if (!id) return;
    // The warning always appears first, and nothing is deleted unless the confirmation that
    // follows is accepted.
    widgets::ShowWarning(tr("注意：该帐套下以前的工资信息会被一并删除！\n×××请谨慎处理×××"));
    if (!widgets::AskConfirm(tr("确实要删除当前帐套吗？"))) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = DeleteAccountSet(db_, id); })) return;
    if (!out) widgets::ShowError(out.message);
    ListSets();
}

// Also reached by double-click. Does nothing when no set is current.
void TfrmExamAccTem::N3Click() {
    const qint64 id = selectedSetId();
    if (!id) return;
    const QString current = ATList_->currentItem()->text();
    const QString name = widgets::InputText(tr("编辑帐套名称"), tr("新帐套名称："), current);
    // An empty name or an unchanged name makes no call. Any other name goes straight to
    // RenameAccountSet, and a rejection comes back in its outcome message.
    if (name.isEmpty() || name == current) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = RenameAccountSet(db_, id, name); })) return;
    if (!out) widgets::ShowError(out.message);
    ListSets();
}

// Items belong to a set, so without a current set the user is told to pick one and nothing else
// happens.
void TfrmExamAccTem::N6Click() {
    const qint64 set = selectedSetId();
    if (!set) {
        widgets::ShowInfo(tr("请选择左边的帐套！"));
        return;
    }
    const QString name = widgets::InputText(tr("添加工资项"), tr("新工资项目名称："), QString());
    if (name.isEmpty()) return;
    // The same exact-match duplicate scan as for sets, limited to the items of the current set.
    for (int i = 0; i < ItemList_->topLevelItemCount(); ++i) {
        if (ItemList_->topLevelItem(i)->text(ColName) == name) {
            widgets::ShowError(tr("新建失败：项目有重复！"));
            return;
        }
    }
    PayOutcome out;
    if (!widgets::guarded([&] { out = AddPayItem(db_, set, name); })) return;
    if (!out) widgets::ShowError(out.message);
    ListItems();
}

// With no current item, this returns false silently. For a PerformancePay item it shows
// systemMessage and returns false. In both cases *id is left as it was, so callers start with id
// 0.
bool TfrmExamAccTem::userItemSelected(qint64* id, const QString& systemMessage) const {
    const QTreeWidgetItem* item = ItemList_->currentItem();
    if (!item) return false;
    if (item->data(ColName, kTypeRole).toInt() == PerformancePay) {
        widgets::ShowInfo(systemMessage);
        return false;
    }
    *id = item->data(ColName, kIdRole).toLongLong();
    return true;
}

void TfrmExamAccTem::N8Click() {
    qint64 id = 0;
    // System items cannot be deleted. The guard shows the reason and stops here.
    if (!userItemSelected(&id, tr("系统项目，不能删除！"))) return;
    if (!widgets::AskConfirm(tr("确实要删除当前工资项目吗？"))) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = DeletePayItem(db_, id); })) return;
    if (!out) widgets::ShowError(out.message);
    ListItems();
}

void TfrmExamAccTem::N10Click() {
    qint64 id = 0;
    if (!userItemSelected(&id, tr("系统项目，不能编辑！"))) return;
    // A current item is sure to exist here, because userItemSelected has just returned true.
    const QString current = ItemList_->currentItem()->text(ColName);
    const QString name = widgets::InputText(tr("编辑工资项目名称"), tr("新项目名称："), current);
    if (name.isEmpty() || name == current) return;
    db::Outcome out;
    if (!widgets::guarded([&] { out = RenamePayItem(db_, id, name); })) return;
    if (!out) widgets::ShowError(out.message);
    ListItems();
}

// The item is read fresh from the database rather than from the row, so the dialog shows the
// stored values.
void TfrmExamAccTem::N12Click() {
    qint64 id = 0;
    if (!userItemSelected(&id, tr("系统项目，不能编辑！"))) return;
    std::optional<PayItem> item;
    if (!widgets::guarded([&] { item = LoadPayItem(db_, id); })) return;
    // If LoadPayItem finds nothing, no dialog opens, but the list is still reloaded.
    if (item) {
        TfrmEExpr dialog(db_, *item, this);
        // The list is reloaded whether the dialog was saved or undone, so a saved initial amount
        // or type shows at once.
        dialog.exec();
    }
    ListItems();
}

// Refresh reloads the sets, which also empties the item side.
void TfrmExamAccTem::ToolButton1Click() {
    ListSets();
}

void TfrmExamAccTem::closeEvent(QCloseEvent* event) {
    // The membership and pay windows show this window's sets; they close with it so that none
    // keeps showing a set deleted here.
    if (app::TfrmMain* main = app::TfrmMain::instance()) {
        // Only sub-windows whose class is one of the two pay windows are closed. inherits compares
        // the namespace-qualified class names, so those strings must match the classes' full
        // names.
        for (QMdiSubWindow* sub : main->childWindows()) {
            QWidget* w = sub->widget();
            if (w && w != this &&
                (w->inherits("zelta::pay::TfrmExamEmpSet") ||
                 w->inherits("zelta::pay::TfrmExamPayMag")))
                sub->close();
        }
    }
    // The base handler runs after the other windows are closed, and it accepts the event.
    QWidget::closeEvent(event);
}

}  // namespace zelta::pay
