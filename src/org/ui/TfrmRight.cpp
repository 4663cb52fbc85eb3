/*
 * Edits employees' operation rights, data scope and passwords in three side-by-side panes: the
 * organization tree, a filtered employee table over UserListModel, and the operation list of the
 * current employee. Picking a tree node closes the list. Load or any filter change asks
 * ListUserIds for matching ids and reopens the model, keeping the selected rows and the employee
 * whose rights were showing where they remain. The current grid row drives ShowUserRights, and
 * rightsOf_ remembers that employee across reopens. The grid's menu sets data scope or resets
 * passwords for the selected rows, and the rights pane's menu grants or withdraws the selected
 * operations for them.
 */
#include "org/ui/TfrmRight.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "org/OrgPeople.h"
#include "org/Permissions.h"
#include "org/ui/TfrmResetPwd.h"
#include "org/ui/UserListModel.h"
#include "widgets/Guarded.h"
#include "widgets/Icons.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::org {

namespace {

// Each rights item stores its action code under this role; selectedActions and the reselection
// after SetActionRights read it back.
constexpr int ActionRole = Qt::UserRole;

// A pane of the window: a heading over its content.
QWidget* pane(const QString& heading, QWidget* content, QLayout* above = nullptr,
              QLayout* below = nullptr) {
    // The optional layouts go above and below the content, and only the content takes the stretch.
    auto* w = new QWidget;
    auto* title = new QLabel(heading, w);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("QLabel { background: #dfe8f3; border: 1px solid #b7c6da; padding: 4px;"
                       " font-weight: bold; }"));
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(title);
    if (above) layout->addLayout(above);
    layout->addWidget(content, 1);
    if (below) layout->addLayout(below);
    return w;
}

// Indexed by scope minus one: scopes 1 to 3 map to these names, in the same order as the grid
// menu's three scope entries.
const char* const kScopeNames[] = {"个人", "本机构", "全局"};

}  // namespace

TfrmRight::TfrmRight(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmRight"));
    setWindowTitle(tr("员工权限设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(1120, 660);

    tree_ = new widgets::PathTreeView(TreeKind::Org, this);
    tree_->setObjectName(QStringLiteral("EmpTree"));
    tree_->enablePeopleSearch(db_);

    model_ = new UserListModel(db_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("EmpGrid"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    const int widths[UserListModel::ColumnCount] = {80, 80, 90, 110, 120, 100};
    for (int c = 0; c < UserListModel::ColumnCount; ++c) grid_->setColumnWidth(c, widths[c]);
    load_ = new QPushButton(tr("载 入"), this);
    load_->setObjectName(QStringLiteral("LoadCmd"));
    load_->setAutoDefault(false);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("CountLabel"));

    // The filters over the list, above it.
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("FindEdit"));
    find_->setPlaceholderText(tr("姓名、员工编号或登录名（Ctrl+F）"));
    find_->setClearButtonEnabled(true);
    rightFilter_ = new QComboBox(this);
    rightFilter_->setObjectName(QStringLiteral("RightFilter"));
    // -1 stands for no right filter; updateCount counts the filter only when action >= 0.
    rightFilter_->addItem(tr("（不限）"), -1);
    {
        std::vector<UserRightItem> actions;
        // If ListActions fails, only the unrestricted item remains, so this filter cannot narrow
        // the list.
        widgets::guarded([&] { actions = ListActions(db_); });
        for (const UserRightItem& a : actions) rightFilter_->addItem(a.name, a.action);
    }
    rightFilter_->setMaxVisibleItems(14);
    scopeFilter_ = new QComboBox(this);
    scopeFilter_->setObjectName(QStringLiteral("ScopeFilter"));
    // 0 means any scope, and updateCount leaves it out of the caption.
    scopeFilter_->addItem(tr("（不限）"), 0);
    for (int scope = 1; scope <= 3; ++scope)
        scopeFilter_->addItem(tr(kScopeNames[scope - 1]), scope);
    noPassword_ = new QCheckBox(tr("未设密码"), this);
    noPassword_->setObjectName(QStringLiteral("NoPasswordFilter"));
    widgets::guarded([&] { passwordsKnown_ = passwordsKnown(db_); });
    // When the database cannot report passwords, the checkbox stays disabled for good, because
    // FilterChanged re-enables it only together with passwordsKnown_.
    if (!passwordsKnown_) {
        noPassword_->setEnabled(false);
        noPassword_->setToolTip(tr("密码由数据库服务器保管，无法列出未设密码的员工。"));
    }
    suspended_ = new QCheckBox(tr("待岗人员"), this);
    suspended_->setObjectName(QStringLiteral("SuspendedFilter"));
    suspended_->setToolTip(tr("列出全部机构的待岗人员（没有登录账号和权限）"));
    auto* findLabel = new QLabel(tr("查找(&F)："), this);
    findLabel->setBuddy(find_);
    auto* rightLabel = new QLabel(tr("有权限(&R)："), this);
    rightLabel->setBuddy(rightFilter_);
    auto* scopeLabel = new QLabel(tr("数据权限(&D)："), this);
    scopeLabel->setBuddy(scopeFilter_);
    auto* filters = new QGridLayout;
    filters->setContentsMargins(2, 2, 2, 2);
    filters->setHorizontalSpacing(6);
    filters->addWidget(findLabel, 0, 0);
    filters->addWidget(find_, 0, 1);
    filters->addWidget(rightLabel, 0, 2);
    filters->addWidget(rightFilter_, 0, 3, 1, 2);
    filters->addWidget(scopeLabel, 1, 0);
    filters->addWidget(scopeFilter_, 1, 1);
    filters->addWidget(noPassword_, 1, 3);
    filters->addWidget(suspended_, 1, 4);
    filters->setColumnStretch(1, 3);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(4, 1);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("ListCaption"));
    caption_->setWordWrap(true);
    caption_->setStyleSheet(QStringLiteral("QLabel { color: #16365f; }"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("ListMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("QLabel { color: #c0392b; }"));
    message_->hide();
    filters->addWidget(caption_, 2, 0, 1, 5);
    filters->addWidget(message_, 3, 0, 1, 5);
    auto* footer = new QHBoxLayout;
    footer->addWidget(count_, 1);
    footer->addWidget(load_);
    footer->addStretch(1);
    // Every edit restarts this single-shot timer, so the list reopens 300 ms after the last
    // keystroke rather than once per character.
    findDelay_ = new QTimer(this);
    findDelay_->setSingleShot(true);
    findDelay_->setInterval(300);

    rights_ = new QTreeWidget(this);
    rights_->setObjectName(QStringLiteral("RightList"));
    rights_->setColumnCount(1);
    rights_->setHeaderLabels({tr("系统功能列表")});
    rights_->setRootIsDecorated(false);
    rights_->setUniformRowHeights(true);
    rights_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rights_->setContextMenuPolicy(Qt::CustomContextMenu);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(pane(tr("组织机构/岗位"), tree_));
    splitter_->addWidget(pane(tr("员工列表"), grid_, filters, footer));
    splitter_->addWidget(pane(tr("操作功能列表"), rights_));
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 5);
    splitter_->setStretchFactor(2, 2);
    splitter_->setSizes({250, 630, 240});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter_);

    scopeMenu_ = new QMenu(this);
    scopeActions_[0] = scopeMenu_->addAction(tr("个人数据权限"));
    scopeActions_[1] = scopeMenu_->addAction(tr("本机构数据权限"));
    scopeActions_[2] = scopeMenu_->addAction(tr("全局数据权限"));
    scopeMenu_->addSeparator();
    resetPassword_ = scopeMenu_->addAction(tr("重置密码"));
    rightsMenu_ = new QMenu(this);
    grant_ = rightsMenu_->addAction(widgets::rightIcon(true), tr("设置权限"));
    withdraw_ = rightsMenu_->addAction(widgets::rightIcon(false), tr("取消权限"));

    connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmRight::EmpTreeChange);
    connect(load_, &QPushButton::clicked, this, &TfrmRight::LoadCmdClick);
    // Ctrl+F belongs to the window: from the tree it goes to the tree's own search field,
    // from anywhere else to the list's find field. The window claims the key so the tree
    // does not install a second, rival shortcut for it.
    setProperty("zeltaTreeFind", true);
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, [this] {
        QWidget* focus = focusWidget();
        if (focus && (focus == tree_ || tree_->isAncestorOf(focus) ||
                      focus == tree_->searchField())) {
            tree_->focusSearch();
            return;
        }
        find_->setFocus(Qt::ShortcutFocusReason);
        find_->selectAll();
    });
    // textEdited fires only on user edits, so setting the text from code does not start a reload.
    connect(find_, &QLineEdit::textEdited, findDelay_, qOverload<>(&QTimer::start));
    // Enter applies the text at once, without waiting for the timer.
    connect(find_, &QLineEdit::returnPressed, this, &TfrmRight::FilterChanged);
    connect(findDelay_, &QTimer::timeout, this, &TfrmRight::FilterChanged);
    // activated fires only on a user's choice, not when the index is set from code.
    connect(rightFilter_, &QComboBox::activated, this, &TfrmRight::FilterChanged);
    connect(scopeFilter_, &QComboBox::activated, this, &TfrmRight::FilterChanged);
    connect(noPassword_, &QCheckBox::toggled, this, &TfrmRight::FilterChanged);
    connect(suspended_, &QCheckBox::toggled, this, &TfrmRight::FilterChanged);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmRight::StaffGridCurrentChanged);
    connect(grid_, &QWidget::customContextMenuRequested, this, &TfrmRight::GridContextMenu);
    connect(rights_, &QWidget::customContextMenuRequested, this, &TfrmRight::RightsContextMenu);
    // scope is captured by value, so each of the three actions passes its own 1, 2 or 3.
    for (int scope = 1; scope <= 3; ++scope)
        connect(scopeActions_[scope - 1], &QAction::triggered, this,
                [this, scope] { SetDataScope(scope); });
    connect(resetPassword_, &QAction::triggered, this, &TfrmRight::ResetPasswordCmdClick);
    connect(grant_, &QAction::triggered, this, [this] { SetActionRights(true); });
    connect(withdraw_, &QAction::triggered, this, [this] { SetActionRights(false); });

    widgets::ImeSwitcher::stamp(this);
    {
        widgets::WaitCursor wait;
        // Posts are always loaded in this tree.
        widgets::guarded([&] { tree_->showTree(LoadOrgTree(db_, 0, true)); });
    }
    // With the model still closed, this leaves the count blank and sets the caption that asks for
    // a node.
    updateCount();
    tree_->setFocus();
}

void TfrmRight::EmpTreeChange() {
    // Any node change drops the list instead of reloading it; the user reloads with Load or by
    // changing a filter.
    closeStaffList();
}

void TfrmRight::closeStaffList() {
    model_->close();
    rights_->clear();
    // 0 marks that no employee's rights are showing.
    rightsOf_ = 0;
    updateCount();
}

UserListFilter TfrmRight::filter() const {
    UserListFilter f;
    f.text = find_->text();
    f.suspended = suspended_->isChecked();
    // The suspended have no login: no right, scope or password to look at.
    if (!f.suspended) {
        f.action = rightFilter_->currentData().toInt();
        f.scope = scopeFilter_->currentData().toInt();
        // A disabled checkbox never filters, even if it was left checked.
        f.noPassword = noPassword_->isEnabled() && noPassword_->isChecked();
    }
    return f;
}

void TfrmRight::LoadCmdClick() {
    // Without a node, the only list that can load is the suspended staff.
    if (!tree_->currentNode() && !suspended_->isChecked()) return;
    openStaffList();
}

void TfrmRight::FilterChanged() {
    // Stops a pending delayed search, so Enter or another filter change is not followed by a
    // second reload.
    findDelay_->stop();
    const bool suspended = suspended_->isChecked();
    // Right and scope filters stay disabled while the suspended box is checked.
    for (QWidget* w : {static_cast<QWidget*>(rightFilter_), static_cast<QWidget*>(scopeFilter_)})
        w->setEnabled(!suspended);
    noPassword_->setEnabled(!suspended && passwordsKnown_);
    // A filter applies to the list of the selected node at once; without a node there is no
    // list to narrow (the suspended staff excepted, who belong to no node).
    if (!tree_->currentNode() && !suspended) {
        updateCount();
        return;
    }
    // Unlike a tree change, a filter change reloads at once and keeps the selected employees.
    // Passing 0 as current lets openStaffList fall back to the employee whose rights are shown.
    openStaffList(selectedEmployees(), 0);
}

void TfrmRight::openStaffList(const QList<qint64>& keep, qint64 current) {
    // Callers ensure a node exists unless the suspended filter is on; in that case an empty
    // TreeNode is passed.
    const auto node = tree_->currentNode();
    const UserListFilter f = filter();
    UserListResult found;
    {
        widgets::WaitCursor wait;
        // If the query fails, the old list, its selection and the rights pane stay as they were.
        if (!widgets::guarded([&] { found = ListUserIds(db_, node ? *node : TreeNode{}, f); }))
            return;
    }
    // rightsOf_ is read before the model reopens and the rows are reselected, and serves as the
    // fallback current employee.
    const qint64 shown = rightsOf_;
    model_->open(std::move(found.ids));
    message_->setText(found.message);
    message_->setVisible(!found.message.isEmpty());
    QItemSelection selection;
    // Ids that no longer match have a negative rowOf and are skipped. Example: of 3 kept ids, 1
    // filtered out, 2 rows end up selected.
    for (qint64 id : keep) {
        const int row = model_->rowOf(id);
        if (row >= 0)
            selection.select(model_->index(row, 0),
                             model_->index(row, UserListModel::ColumnCount - 1));
    }
    if (!selection.isEmpty())
        grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current == 0) current = shown;
    const int currentRow = model_->rowOf(current);
    if (currentRow >= 0) {
        // NoUpdate moves the current row without disturbing the restored selection.
        grid_->selectionModel()->setCurrentIndex(model_->index(currentRow, 0),
                                                 QItemSelectionModel::NoUpdate);
        grid_->scrollTo(model_->index(currentRow, 0));
    } else {
        // The employee whose rights were showing is no longer listed, so the rights pane is
        // emptied rather than showing someone absent from the list.
        rights_->clear();
        rightsOf_ = 0;
    }
    updateCount();
}

void TfrmRight::updateCount() {
    // The count is blank while no list is open.
    count_->setText(model_->isOpen() ? tr("共 %1 人").arg(model_->rowCount()) : QString());
    QString caption;
    if (model_->isOpen()) {
        const auto node = tree_->currentNode();
        const UserListFilter f = filter();
        if (f.suspended)
            caption = tr("待岗人员（全部机构）");
        else if (node && node->isRoot())
            caption = tr("全部机构的人员");
        else if (node)
            caption = tr("“%1”的人员").arg(node->text);
        QStringList by;
        if (f.action >= 0) by << tr("有“%1”权限").arg(rightFilter_->currentText());
        if (f.scope != 0) by << tr("数据权限为%1").arg(scopeFilter_->currentText());
        if (f.noPassword) by << tr("未设密码");
        // The caption shows the trimmed text, while the filter passes the text as typed.
        if (!f.text.trimmed().isEmpty()) by << tr("含“%1”").arg(f.text.trimmed());
        // Example: a unit named A with the text filter "li" gives “A”的人员，筛选：含“li”.
        if (!by.isEmpty()) caption += tr("，筛选：") + by.join(tr("、"));
    } else if (tree_->currentNode()) {
        caption = tree_->currentNode()->isRoot()
                      ? tr("按“载 入”列出全部机构的人员，或先设置筛选条件。")
                      : tr("按“载 入”列出所选机构或岗位的人员。");
    } else {
        caption = tr("请在左侧选择组织机构或岗位；选根节点可列出全部机构的人员。");
    }
    caption_->setText(caption);
}

void TfrmRight::StaffGridCurrentChanged() {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    // Ignores changes while the list is closed or empty, or when no row is current.
    if (!model_->isOpen() || model_->rowCount() == 0 || !current.isValid()) return;
    ShowUserRights(model_->idAt(current.row()));
}

void TfrmRight::ShowUserRights(qint64 eId) {
    rights_->clear();
    // rightsOf_ is set before the read, so after a failed read it still names this employee while
    // the pane is empty.
    rightsOf_ = eId;
    std::vector<UserRightItem> items;
    if (!widgets::guarded([&] { items = ReadUserRights(db_, eId); })) return;
    for (const UserRightItem& r : items) {
        auto* item = new QTreeWidgetItem(rights_);
        item->setText(0, r.name);
        item->setIcon(0, widgets::rightIcon(r.granted));
        item->setData(0, ActionRole, r.action);
    }
}

QList<qint64> TfrmRight::selectedEmployees() const {
    QList<qint64> ids;
    if (!model_->isOpen()) return ids;
    // selectedRows returns one index per fully selected row; with whole-row selection, that is
    // each selected employee.
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        ids << model_->idAt(index.row());
    return ids;
}

QList<int> TfrmRight::selectedActions() const {
    QList<int> actions;
    for (int i = 0; i < rights_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = rights_->topLevelItem(i);
        if (item->isSelected()) actions << item->data(0, ActionRole).toInt();
    }
    return actions;
}

void TfrmRight::SetActionRights(bool grant) {
    const QList<qint64> employees = selectedEmployees();
    const QList<int> actions = selectedActions();
    if (employees.isEmpty() || actions.isEmpty()) return;
    db::Outcome out;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded(
                [&] { out = ::zelta::org::SetActionRights(db_, employees, actions, grant); }))
            return;
    }
    // A failure is reported, but the rights pane is still refreshed below.
    if (!out.ok) widgets::ShowError(out.message);
    // Show the current employee's rights again, keeping the chosen actions selected so the
    // next command can follow.
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    // Only the current employee's rights are shown again, even when several employees were
    // changed.
    ShowUserRights(model_->idAt(current.row()));
    // The selection is restored by action code, because ShowUserRights rebuilds every item.
    const QSet<int> keep(actions.begin(), actions.end());
    for (int i = 0; i < rights_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rights_->topLevelItem(i);
        item->setSelected(keep.contains(item->data(0, ActionRole).toInt()));
    }
}

void TfrmRight::SetDataScope(int scope) {
    const QList<qint64> employees = selectedEmployees();
    if (!model_->isOpen() || model_->rowCount() == 0 || employees.isEmpty()) return;
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    // Captured before the change because the list is reopened below; 0 lets openStaffList fall
    // back to rightsOf_.
    const qint64 currentId = current.isValid() ? model_->idAt(current.row()) : 0;
    db::Outcome out;
    {
        widgets::WaitCursor wait;
        // Qualified for the same reason as in SetActionRights.
        if (!widgets::guarded([&] { out = ::zelta::org::SetDataScope(db_, employees, scope); }))
            return;
    }
    if (!out.ok) widgets::ShowError(out.message);
    // Reopen the list so the new captions show, with the same rows selected. Under a scope
    // filter the changed employees may leave the list.
    openStaffList(employees, currentId);
}

void TfrmRight::ResetPasswordCmdClick() {
    const QList<qint64> employees = selectedEmployees();
    if (!model_->isOpen() || model_->rowCount() == 0 || employees.isEmpty()) return;
    QStringList names;
    for (qint64 id : employees)
        names << model_->index(model_->rowOf(id), UserListModel::Name).data().toString();
    TfrmResetPwd ask(names, this);
    if (ask.exec() != QDialog::Accepted) return;
    db::Outcome out;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded([&] { out = ResetPasswords(db_, employees, ask.password()); }))
            return;
    }
    // On failure, only the error is shown and no password is displayed.
    if (!out.ok) {
        widgets::ShowError(out.message);
        return;
    }
    // A generated password is shown this once and nowhere else; a typed one is not repeated.
    QString text = ask.generated()
                       ? tr("密码已重置。一次性密码：%1\n请转告员工，并提醒其登录后立即修改密码。")
                             .arg(ask.password())
                       : tr("密码已重置。员工登录后必须先修改密码。");
    // Any message from a successful reset is appended under the text.
    if (!out.message.isEmpty()) text += QLatin1Char('\n') + out.message;
    widgets::ShowInfo(text);
}

void TfrmRight::GridContextMenu(const QPoint& pos) {
    const bool usable =
        model_->isOpen() && model_->rowCount() > 0 && grid_->selectionModel()->hasSelection();
    // The menu always opens, but its entries are disabled unless a loaded, non-empty list has a
    // selection.
    for (QAction* a : scopeActions_) a->setEnabled(usable);
    resetPassword_->setEnabled(usable);
    scopeMenu_->popup(grid_->viewport()->mapToGlobal(pos));
}

void TfrmRight::RightsContextMenu(const QPoint& pos) {
    if (rights_->selectedItems().isEmpty()) return;  // the menu belongs to a selection
    rightsMenu_->popup(rights_->viewport()->mapToGlobal(pos));
}

}  // namespace zelta::org
