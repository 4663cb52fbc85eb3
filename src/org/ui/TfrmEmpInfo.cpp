/*
 * Builds the staff-register window: the scoped organization tree on the left, and on the right
 * either a hint or the unit, post and staff tabs, above a count, a filter note and the command
 * buttons. Selecting a node (EmpTreeChange) fills or clears the two panels, shows the fitting tabs
 * and always closes the staff list. "载 入", the contract search and the suspended list then open
 * the StaffListModel from a StaffListSource, and listOpened/listClosed refresh the enabled
 * commands, count and caption. Delete, suspend and change post end in reloadStaffList, which
 * reopens the same source and keeps the current employee. mayLeaveNode guards unsaved panel edits
 * for the tree and for closing.
 */
#include "org/ui/TfrmEmpInfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "db/ChangeNotice.h"
#include "db/SqlValue.h"
#include "org/StaffListModel.h"
#include "org/StaffListSource.h"
#include "org/StaffRegister.h"
#include "org/ui/PostDetailsPanel.h"
#include "org/ui/TfrmChangePost.h"
#include "org/ui/TfrmEmpDetail.h"
#include "org/ui/TfrmEmpSearch.h"
#include "org/ui/UnitDetailsPanel.h"
#include "widgets/FrozenTableView.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmEmpFilter.h"
#include "widgets/WaitCursor.h"

namespace zelta::org {

namespace {

// One slot shared by every window, held in a function-local static so it exists on first use; it
// stays an empty std::function until setImportCommand fills it, and callers test it with bool
// before calling it.
TfrmEmpInfo::StaffCommand& importCommand() {
    static TfrmEmpInfo::StaffCommand c;
    return c;
}

TfrmEmpInfo::StaffCommand& exportCommand() {
    static TfrmEmpInfo::StaffCommand c;
    return c;
}

// The filter in the user's words, shown under the list while it applies.
QString describeFilter(const StaffFilter& f) {
    // An inactive filter gives an empty string, so the footer label goes blank. Example: byName
    // with name " 王 " plus headsOnly yields "已过滤：姓名含“王”，机构负责人", since the name is trimmed and the
    // parts are joined with "，".
    if (!f.active()) return {};
    QStringList parts;
    if (f.byName) parts << QObject::tr("姓名含“%1”").arg(f.name.trimmed());
    if (f.byNumber) parts << QObject::tr("员工编号为“%1”").arg(f.number.trimmed());
    if (f.headsOnly) parts << QObject::tr("机构负责人");
    return QObject::tr("已过滤：%1").arg(parts.join(QObject::tr("，")));
}

}  // namespace

// Replaces the callback for all windows at once; an open window enables its menu entry only at its
// next updateCommands, although the entry's trigger reads the slot afresh each time.
void TfrmEmpInfo::setImportCommand(StaffCommand command) {
    importCommand() = std::move(command);
}
void TfrmEmpInfo::setExportCommand(StaffCommand command) {
    exportCommand() = std::move(command);
}

// Widgets are built first, then signals are wired, and only then are the tree loaded and
// EmpTreeChange run, so the right side starts in the state that matches the tree's current node
// (the hint when there is none).
TfrmEmpInfo::TfrmEmpInfo(db::Database& db, int dataScope, qint64 userId, QWidget* parent)
    : QWidget(parent), db_(db), dataScope_(dataScope), userId_(userId) {
    setObjectName(QStringLiteral("TfrmEmpInfo"));
    setWindowTitle(tr("基本信息"));

    // Left: the tree.
    auto* left = new QWidget(this);
    tree_ = new widgets::PathTreeView(TreeKind::Org, left);
    tree_->setObjectName(QStringLiteral("EmpTree"));
    tree_->enablePeopleSearch(db_);
    treeMessage_ = new QLabel(left);
    treeMessage_->setWordWrap(true);
    treeMessage_->hide();
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree_, 1);
    leftLayout->addWidget(treeMessage_);

    // Right: the unit, post and staff pages.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    unitPanel_ = new UnitDetailsPanel(db_, pages_);
    postPanel_ = new PostDetailsPanel(db_, pages_);
    auto* staff = new QWidget(pages_);
    pages_->addTab(unitPanel_, tr("组织机构信息"));
    pages_->addTab(postPanel_, tr("岗位信息"));
    pages_->addTab(staff, tr("人员信息"));

    model_ = new StaffListModel(db_, this);
    grid_ = new widgets::FrozenTableView(2, staff);
    grid_->setObjectName(QStringLiteral("EmpGrid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->verticalHeader()->hide();
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->setModel(model_);
    // Eight widths, indexed by column; if ColumnCount grows, the extra entries are
    // zero-initialized, and if it shrinks, this initializer no longer compiles.
    const int widths[StaffListModel::ColumnCount] = {90, 90, 110, 140, 140, 50, 110, 180};
    for (int c = 0; c < StaffListModel::ColumnCount; ++c) grid_->setColumnWidth(c, widths[c]);
    grid_->horizontalHeader()->setStretchLastSection(true);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("CountLabel"));
    filterText_ = new QLabel(this);
    filterText_->setObjectName(QStringLiteral("FilterLabel"));
    load_ = new QPushButton(tr("载 入"), this);
    load_->setObjectName(QStringLiteral("LoadCmd"));
    add_ = new QPushButton(tr("新 增"), this);
    add_->setObjectName(QStringLiteral("AddCmd"));
    edit_ = new QPushButton(tr("编 辑"), this);
    edit_->setObjectName(QStringLiteral("EditCmd"));
    delete_ = new QPushButton(tr("删 除"), this);
    delete_->setObjectName(QStringLiteral("DelCmd"));
    filterCmd_ = new QPushButton(tr("过 虑"), this);
    filterCmd_->setObjectName(QStringLiteral("FilterCmd"));
    search_ = new QPushButton(tr("合同查询"), this);
    search_->setObjectName(QStringLiteral("SearchCmd"));
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setObjectName(QStringLiteral("OutCmd"));
    // Contracts of the whole organization are a matter for users who see all of it.
    search_->setVisible(dataScope_ == 3);

    auto* footer = new QHBoxLayout;
    footer->addWidget(count_);
    footer->addSpacing(24);
    footer->addWidget(filterText_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Buttons are laid out right-aligned in this order; the stretch added before the loop pushes
    // them to the right edge.
    for (QPushButton* b : {load_, add_, edit_, delete_, filterCmd_, search_, exit_}) {
        buttons->addWidget(b);
        // Narrower rather than cut off when the window is tiled beside others.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 20);
    }
    listCaption_ = new QLabel(staff);
    listCaption_->setObjectName(QStringLiteral("ListCaption"));
    QFont bold = listCaption_->font();
    bold.setBold(true);
    listCaption_->setFont(bold);
    auto* staffLayout = new QVBoxLayout(staff);
    staffLayout->addWidget(listCaption_);
    staffLayout->addWidget(grid_, 1);

    // Right: the pages of a unit or post, or a hint while the root (or nothing) is selected;
    // the count and the commands stay below them whatever is selected.
    hint_ = new QLabel(ScopeAllowsRoot(dataScope_)
                           ? tr("请在左侧选择组织机构或岗位：机构和岗位的资料显示在这里，"
                                "按“载 入”列出其下的人员；选根节点可列出全部机构的人员。")
                           : tr("请在左侧选择组织机构或岗位：机构和岗位的资料显示在这里，"
                                "按“载 入”列出其下的人员。"),
                       this);
    hint_->setObjectName(QStringLiteral("HintLabel"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setMargin(24);
    hint_->setFrameShape(QFrame::StyledPanel);
    rightStack_ = new QStackedWidget(this);
    rightStack_->addWidget(hint_);
    rightStack_->addWidget(pages_);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(rightStack_, 1);
    rightLayout->addLayout(footer);
    rightLayout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 800});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(split);

    menu_ = new QMenu(this);
    // Captions must stay in MenuEntry order, because entries_ is indexed by that enum and the
    // handlers below are connected through it.
    const QString captions[MenuCount] = {tr("新 增"),    tr("删 除"),    tr("编 辑"),
                                         tr("过 虑"),    tr("岗位变动"), tr("待岗"),
                                         tr("待岗列表"), tr("导入员工"), tr("导出员工")};
    for (int e = 0; e < MenuCount; ++e) entries_[e] = menu_->addAction(captions[e]);
    // The usual keys work on the list itself.
    const auto key = [this](MenuEntry e, const QKeySequence& k) {
        entries_[e]->setShortcut(k);
        entries_[e]->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid_->addAction(entries_[e]);
    };
    key(MenuAdd, QKeySequence(Qt::Key_Insert));
    key(MenuDelete, QKeySequence::Delete);
    key(MenuEdit, QKeySequence(Qt::Key_Return));
    // Unlike the three keys above, the standard Refresh key is added to the whole window; it
    // reloads from the selected tree node through LoadCmdClick, which also drops the filter and
    // replaces a suspended or contract list with the node's list.
    auto* reload = new QAction(this);
    reload->setShortcut(QKeySequence::Refresh);
    reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(reload);

    // The tree calls this before it changes its current item; a false answer keeps the current
    // node and with it the panel's open edit.
    tree_->setLeaveCheck([this] { return mayLeaveNode(); });
    connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmEmpInfo::EmpTreeChange);
    // A person found by the tree's search: his post's staff, with him as the current row.
    connect(tree_, &widgets::PathTreeView::personFound, this, [this](qint64 eId) {
        // Only when the selected node can be loaded. rowOf may give -1 for an employee not in the
        // list; setCurrentRow then ignores it and the row that listOpened chose stays.
        if (!load_->isEnabled()) return;
        LoadCmdClick();
        setCurrentRow(model_->rowOf(eId));
    });
    connect(load_, &QPushButton::clicked, this, &TfrmEmpInfo::LoadCmdClick);
    connect(add_, &QPushButton::clicked, this, &TfrmEmpInfo::AddCmdClick);
    connect(edit_, &QPushButton::clicked, this, &TfrmEmpInfo::EditCmdClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmEmpInfo::DelCmdClick);
    connect(filterCmd_, &QPushButton::clicked, this, &TfrmEmpInfo::FilterCmdClick);
    connect(search_, &QPushButton::clicked, this, &TfrmEmpInfo::SearchCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmEmpInfo::closeWindow);
    connect(reload, &QAction::triggered, this, [this] {
        if (load_->isEnabled()) LoadCmdClick();
    });
    // A double-click on a closed or empty grid does nothing, or only warns, instead of opening the
    // detail dialog.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (model_->isOpen()) EditCmdClick();
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, &TfrmEmpInfo::GridContextMenu);
    connect(entries_[MenuAdd], &QAction::triggered, this, &TfrmEmpInfo::AddCmdClick);
    connect(entries_[MenuDelete], &QAction::triggered, this, &TfrmEmpInfo::DelCmdClick);
    connect(entries_[MenuEdit], &QAction::triggered, this, &TfrmEmpInfo::EditCmdClick);
    connect(entries_[MenuFilter], &QAction::triggered, this, &TfrmEmpInfo::FilterCmdClick);
    connect(entries_[MenuChangePost], &QAction::triggered, this, &TfrmEmpInfo::ChangePostClick);
    connect(entries_[MenuSuspend], &QAction::triggered, this, &TfrmEmpInfo::SuspendClick);
    connect(entries_[MenuSuspendedList], &QAction::triggered, this,
            &TfrmEmpInfo::SuspendedListClick);
    connect(entries_[MenuImport], &QAction::triggered, this, [this] {
        if (importCommand()) importCommand()(*this);
    });
    connect(entries_[MenuExport], &QAction::triggered, this, [this] {
        // Export is offered only for an open list with at least one row, and only once a command
        // has been handed over.
        if (exportCommand() && model_->isOpen() && model_->rowCount() > 0) exportCommand()(*this);
    });

    widgets::ImeSwitcher::stamp(this);
    // EmpTreeChange is called explicitly because loading the tree is not relied on to emit
    // currentItemChanged; without it the right side and the commands would not match the initial
    // node.
    loadTree();
    EmpTreeChange();
    // Units and posts added, renamed or deleted elsewhere (the organization window) show here
    // at once.
    connect(&db::ChangeNotice::instance(), &db::ChangeNotice::changed, this,
            [this](db::Topic topic) {
                // Other topics are ignored; staff changes reach the list through the window's own
                // commands.
                if (topic == db::Topic::OrgTree) reloadTree();
            });
}

void TfrmEmpInfo::loadTree() {
    // The message from the load (for example about the data scope) goes under the tree, and its
    // label is hidden whenever the message is empty.
    widgets::WaitCursor wait;
    LoadedTree loaded;
    widgets::guarded([&] { loaded = LoadScopedOrgTree(db_, true, dataScope_, userId_); });
    tree_->showTree(loaded);
    treeMessage_->setText(loaded.message);
    treeMessage_->setVisible(!loaded.message.isEmpty());
}

void TfrmEmpInfo::reloadTree() {
    // The node is captured before reloading, because rebuilding the tree replaces every item and
    // the comparison below needs the old id and text.
    const auto was = selectedNode();
    {
        // The same node selected again is no change of selection.
        const QSignalBlocker block(tree_);
        loadTree();
        // itemFor gives nullptr when the old node is no longer in the rebuilt tree; the current
        // item is then whatever loadTree left.
        if (QTreeWidgetItem* item = was ? tree_->itemFor(was->id) : nullptr)
            tree_->setCurrentItem(item);
    }
    const auto now = selectedNode();
    // With signals unblocked again, EmpTreeChange runs once here rather than once per item change
    // during the rebuild; this branch also covers a tree that had no node selected before.
    if (!was || !now || now->id != was->id) {
        // The selected node is gone: back to the root, the list closed.
        EmpTreeChange();
        return;
    }
    // Renamed: the panel's name and the names in the list follow.
    if (now->text != was->text) {
        // A panel with an open edit is not refreshed, so the user's unsaved typing is not
        // overwritten by the new name.
        if (now->idClass == UnitNode && !unitPanel_->isEditing()) unitPanel_->showUnit(now->id);
        if (now->idClass == PostNode && !postPanel_->isEditing()) postPanel_->showPost(now->id);
    }
    // Reopens the current source whatever it is, so names in the list follow; it returns at once
    // when the list is closed.
    reloadStaffList();
}

TfrmEmpInfo::~TfrmEmpInfo() = default;

std::optional<TreeNode> TfrmEmpInfo::selectedNode() const {
    return tree_->currentNode();
}

QString TfrmEmpInfo::parentTextOfSelected() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    // A top-level item has no parent, so its parent text is empty, as it is when nothing is
    // selected.
    return item && item->parent() ? item->parent()->text(0) : QString();
}

bool TfrmEmpInfo::selectNode(qint64 id) {
    QTreeWidgetItem* item = tree_->itemFor(id);
    if (!item) return false;
    return tree_->moveTo(item);
}

bool TfrmEmpInfo::mayLeaveNode() {
    // At most one panel is asked about; the unit panel is checked first, and with neither editing
    // the node may be left at once.
    DetailsPanelBase* panel = unitPanel_->isEditing()   ? static_cast<DetailsPanelBase*>(unitPanel_)
                              : postPanel_->isEditing() ? static_cast<DetailsPanelBase*>(postPanel_)
                                                        : nullptr;
    if (!panel) return true;
    // The question is asked over the panel it is about; the user goes back to the tab he was on
    // once he has answered it.
    const int tab = pages_->currentIndex();
    // The tab is switched before asking; when the user keeps the edit (false), the panel stays in
    // front so he can go on with it.
    pages_->setCurrentWidget(panel);
    const bool leave = widgets::MayLeaveUnsavedWork([panel] { return panel->saveOpenEdit(); },
                                                    [panel] { panel->dropOpenEdit(); });
    if (leave) pages_->setCurrentIndex(tab);
    return leave;
}

void TfrmEmpInfo::closeEvent(QCloseEvent* event) {
    // The "退 出" button, the window's close box and the end of the program all come here.
    if (!mayLeaveNode()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// An open list with rows but no current index answers 0, so commands act on the first row.
// Example: five rows and nothing selected gives row 0; an empty or closed list gives -1.
int TfrmEmpInfo::currentRow() const {
    if (!model_->isOpen() || model_->rowCount() == 0) return -1;
    const int row = grid_->currentIndex().row();
    return row >= 0 ? row : 0;
}

void TfrmEmpInfo::setCurrentRow(int row) {
    // Out-of-range rows are ignored, including -1 from rowOf and the -1 that rowCount() - 1 gives
    // on an empty list.
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, 0));
}

// Node classes decide the right side: a unit or post shows its tab and the staff tab, the root
// shows only the staff tab if the data scope allows it, and anything else shows the hint. Example:
// on the staff tab of a unit, selecting a post keeps the staff tab, now for the post and closed.
void TfrmEmpInfo::EmpTreeChange() {
    const auto node = selectedNode();
    const int cls = node ? node->idClass : -1;
    const bool unit = cls == UnitNode, post = cls == PostNode;
    // The root lists the whole organization for a user whose data scope covers it.
    const bool wholeOrg = cls == RootNode && ScopeAllowsRoot(dataScope_);
    // The tree asked about unsaved panel edits before it moved; the list closes.
    unit ? unitPanel_->showUnit(node->id) : unitPanel_->clearPanel();
    post ? postPanel_->showPost(node->id) : postPanel_->clearPanel();
    // Read before any tab is hidden, since hiding the current tab can move the current index.
    const bool staffWasShown = pages_->currentIndex() == StaffPage;
    pages_->setTabVisible(UnitPage, unit);
    pages_->setTabVisible(PostPage, post);
    pages_->setTabVisible(StaffPage, unit || post || wholeOrg);
    if (unit || post)
        pages_->setCurrentIndex(staffWasShown ? StaffPage : (unit ? UnitPage : PostPage));
    else if (wholeOrg)
        pages_->setCurrentIndex(StaffPage);
    // Disabling the pages as well keeps a hidden-but-current tab from taking input when nothing
    // valid is selected.
    pages_->setEnabled(unit || post || wholeOrg);
    rightStack_->setCurrentWidget(unit || post || wholeOrg ? static_cast<QWidget*>(pages_)
                                                           : hint_);
    // The list always closes here, even when the new node would list the same people, so every
    // list shown was loaded for the current selection.
    model_->close();
    listClosed();
}

void TfrmEmpInfo::listOpened() {
    // A row that is already current is kept; only a list without one gets the first row.
    if (model_->rowCount() > 0 && grid_->currentIndex().row() < 0) setCurrentRow(0);
    updateCommands();
    updateCount();
}

void TfrmEmpInfo::listClosed() {
    updateCommands();
    updateCount();
}

void TfrmEmpInfo::updateCommands() {
    const auto node = selectedNode();
    const bool open = model_->isOpen();
    // Matches the test in LoadCmdClick: a unit, a post, or the root for a scope that covers it.
    load_->setEnabled(node && (node->idClass == UnitNode || node->idClass == PostNode ||
                               (node->isRoot() && ScopeAllowsRoot(dataScope_))));
    // The four buttons and every menu entry follow only whether a list is open; row-level handlers
    // such as SuspendClick check currentRow themselves for an empty list.
    for (QPushButton* b : {add_, edit_, filterCmd_, delete_}) b->setEnabled(open);
    for (QAction* a : entries_) a->setEnabled(open);
    // Import and export are set again after the loop, because they also need their callbacks.
    entries_[MenuImport]->setEnabled(open && bool(importCommand()));
    entries_[MenuExport]->setEnabled(open && bool(exportCommand()));
}

void TfrmEmpInfo::updateCount() {
    count_->setText(model_->isOpen() ? tr("共 %1 人").arg(model_->rowCount()) : QString());
    filterText_->setText(model_->isOpen() ? describeFilter(filter_) : QString());
    // The suspended list and the contract search cover every unit, whatever the tree shows.
    const StaffListSource& source = model_->source();
    QString caption;
    if (model_->isOpen()) {
        // Search and Nothing sources get no caption, and so does a node source whose id is no
        // longer in the tree.
        switch (source.kind) {
            case StaffListSource::Node:
                if (source.nodeClass == RootNode)
                    caption = tr("全部机构的人员");
                else if (const QTreeWidgetItem* item = tree_->itemFor(source.nodeId))
                    caption = tr("“%1”的人员").arg(item->text(0));
                break;
            case StaffListSource::Suspended:
                caption = tr("待岗人员（全部机构）");
                break;
            case StaffListSource::ContractEnd:
                caption = tr("合同查询：%1 至 %2 期间到期的合同（全部机构）")
                              .arg(db::formatDate(source.from), db::formatDate(source.to));
                break;
            case StaffListSource::Search:
            case StaffListSource::Nothing:
                break;
        }
    }
    listCaption_->setText(caption);
}

void TfrmEmpInfo::reloadStaffList() {
    if (!model_->isOpen()) return;
    // The employee id is remembered rather than the row, so the same person stays current even if
    // reopening reorders the list.
    const int row = currentRow();
    const qint64 keep = model_->employeeIdAt(row);
    // An error is reported, but the row, commands and count are still updated, so the window shows
    // whatever state the model is left in.
    if (const db::Outcome out = model_->reopen(); !out) widgets::ShowError(out.message);
    const int at = model_->rowOf(keep);
    // When the employee is gone, the same position is kept, clamped to the new end. Example: five
    // rows with row 4 deleted gives rowOf -1 and min(4, 3) = 3; a list left empty gives -1, which
    // setCurrentRow ignores.
    setCurrentRow(at >= 0 ? at : std::min(row, model_->rowCount() - 1));
    updateCommands();
    updateCount();
}

void TfrmEmpInfo::LoadCmdClick() {
    const auto node = selectedNode();
    if (!node) return;
    // Repeats the load_ enabling rule because this is public and may be called without the button.
    if (node->isRoot() ? !ScopeAllowsRoot(dataScope_)
                       : node->idClass != UnitNode && node->idClass != PostNode)
        return;
    // Every load starts unfiltered; the filter is then applied only through FilterCmdClick.
    filter_ = {};
    widgets::WaitCursor wait;
    if (const db::Outcome out =
            model_->open(StaffListSource::ofNode(node->id, node->idClass, node->level), filter_);
        !out)
        widgets::ShowError(out.message);
    // Called even after a failed open, so the commands and the count match the model's state.
    listOpened();
}

void TfrmEmpInfo::AddCmdClick() {
    const auto node = selectedNode();
    if (!node || !model_->isOpen()) return;
    // A new employee needs a post for his placement; a unit or the root gets only the warning.
    if (node->idClass != PostNode) {
        widgets::ShowWarning(tr("新增失败,无法确定岗位信息!"));
        return;
    }
    openDetail(TfrmEmpDetail::AddMode);
}

void TfrmEmpInfo::EditCmdClick() {
    if (!model_->isOpen()) return;
    if (model_->rowCount() == 0) {
        widgets::ShowWarning(tr("无可编辑信息!"));
        return;
    }
    openDetail(TfrmEmpDetail::EditMode);
}

void TfrmEmpInfo::openDetail(int mode) {
    // The dialog runs modally on the live model and can walk rows or add one, so afterwards its
    // row becomes current and the commands and count are refreshed.
    TfrmEmpDetail detail(db_, *model_, currentRow(), TfrmEmpDetail::Mode(mode), selectedNode(),
                         parentTextOfSelected(), this);
    detail.exec();
    setCurrentRow(detail.currentRow());
    updateCommands();
    updateCount();
}

void TfrmEmpInfo::DelCmdClick() {
    const int row = currentRow();
    if (row < 0) return;
    if (!widgets::AskConfirm(tr("确实删除当前记录吗?"))) return;
    // The id is read from the row before the list is reloaded; on failure the list is left as it
    // was.
    if (const db::Outcome out = DeleteEmployee(db_, model_->employeeIdAt(row)); !out) {
        widgets::ShowError(out.message);
        return;
    }
    reloadStaffList();
}

void TfrmEmpInfo::FilterCmdClick() {
    if (!model_->isOpen()) return;
    widgets::TfrmEmpFilter dialog(this);
    dialog.exec();
    filter_ = dialog.filter();
    widgets::WaitCursor wait;
    // The open source is kept and only the filter changes; updateCount then shows its description
    // under the list.
    if (const db::Outcome out = model_->setFilter(filter_); !out) widgets::ShowError(out.message);
    listOpened();
}

void TfrmEmpInfo::SearchCmdClick() {
    // Same scope test as the button's visibility in the constructor, so a direct call from a user
    // with a narrower scope does nothing.
    if (dataScope_ != 3) return;
    TfrmEmpSearch dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    widgets::WaitCursor wait;
    // The current filter_ is kept here, unlike LoadCmdClick; the dialog has already checked the
    // dates before accepting.
    if (const db::Outcome out = model_->open(
            StaffListSource::contractsEnding(dialog.fromDate(), dialog.toDate()), filter_);
        !out)
        widgets::ShowError(out.message);
    listOpened();
}

void TfrmEmpInfo::ChangePostClick() {
    const int row = currentRow();
    if (row < 0) return;
    const auto mode = model_->stateAt(row) == 1 ? TfrmChangePost::Reinstate : TfrmChangePost::Move;
    TfrmChangePost dialog(db_, mode, model_->employeeIdAt(row), dataScope_, userId_, this);
    // The list is reloaded only when the dialog was accepted, so cancelling keeps rows and
    // selection untouched.
    if (dialog.exec() == QDialog::Accepted) reloadStaffList();
}

void TfrmEmpInfo::SuspendClick() {
    const int row = currentRow();
    if (row < 0) return;
    if (!widgets::AskConfirm(tr("确定要当前员工待岗吗?"))) return;
    if (const db::Outcome out = SuspendEmployee(db_, model_->employeeIdAt(row)); !out) {
        widgets::ShowError(out.message);
        return;
    }
    reloadStaffList();
}

void TfrmEmpInfo::SuspendedListClick() {
    // The suspended list replaces an open list only, matching its menu entry, which is enabled
    // only while a list is open.
    if (!model_->isOpen()) return;
    widgets::WaitCursor wait;
    if (const db::Outcome out = model_->open(StaffListSource::suspended(), filter_); !out)
        widgets::ShowError(out.message);
    listOpened();
}

void TfrmEmpInfo::GridContextMenu(const QPoint& pos) {
    // The menu belongs to an open list only.
    if (!model_->isOpen()) return;
    // A right-click on a row makes it current first, so the menu's commands act on that row; a
    // click on empty space keeps the current row.
    const QModelIndex at = grid_->indexAt(pos);
    if (at.isValid()) setCurrentRow(at.row());
    menu_->popup(grid_->viewport()->mapToGlobal(pos));
}

void TfrmEmpInfo::closeWindow() {
    // Inside an MDI area the sub-window is closed so its frame goes as well; outside one, the
    // widget itself closes, and either path reaches closeEvent's check.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
        return;
    }
    close();
}

}  // namespace zelta::org
