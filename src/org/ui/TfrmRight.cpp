#include "org/ui/TfrmRight.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTableView>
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

constexpr int ActionRole = Qt::UserRole;

// A pane of the window: a heading over its content.
QWidget* pane(const QString& heading, QWidget* content, QWidget* below = nullptr) {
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
    layout->addWidget(content, 1);
    if (below) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(below);
        row->addStretch();
        layout->addLayout(row);
    }
    return w;
}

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

    model_ = new UserListModel(this);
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
    splitter_->addWidget(pane(tr("员工列表"), grid_, load_));
    splitter_->addWidget(pane(tr("操作功能列表"), rights_));
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 5);
    splitter_->setStretchFactor(2, 2);
    splitter_->setSizes({260, 600, 240});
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
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmRight::StaffGridCurrentChanged);
    connect(grid_, &QWidget::customContextMenuRequested, this, &TfrmRight::GridContextMenu);
    connect(rights_, &QWidget::customContextMenuRequested, this, &TfrmRight::RightsContextMenu);
    for (int scope = 1; scope <= 3; ++scope)
        connect(scopeActions_[scope - 1], &QAction::triggered, this,
                [this, scope] { SetDataScope(scope); });
    connect(resetPassword_, &QAction::triggered, this, &TfrmRight::ResetPasswordCmdClick);
    connect(grant_, &QAction::triggered, this, [this] { SetActionRights(true); });
    connect(withdraw_, &QAction::triggered, this, [this] { SetActionRights(false); });

    widgets::ImeSwitcher::stamp(this);
    {
        widgets::WaitCursor wait;
        widgets::guarded([&] { tree_->showTree(LoadOrgTree(db_, 0, true)); });
    }
    tree_->setFocus();
}

void TfrmRight::EmpTreeChange() {
    closeStaffList();
}

void TfrmRight::closeStaffList() {
    model_->close();
    rights_->clear();
    rightsOf_ = 0;
}

void TfrmRight::LoadCmdClick() {
    const auto node = tree_->currentNode();
    if (!node || node->isRoot()) return;
    closeStaffList();
    widgets::WaitCursor wait;
    widgets::guarded([&] { model_->open(ListUsersOfNode(db_, *node)); });
}

void TfrmRight::StaffGridCurrentChanged() {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    if (!model_->isOpen() || model_->rowCount() == 0 || !current.isValid()) return;
    ShowUserRights(model_->idAt(current.row()));
}

void TfrmRight::ShowUserRights(qint64 eId) {
    rights_->clear();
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
    if (!out.ok) widgets::ShowError(out.message);
    // Show the current employee's rights again, keeping the chosen actions selected so the
    // next command can follow.
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    if (!current.isValid()) return;
    ShowUserRights(model_->idAt(current.row()));
    const QSet<int> keep(actions.begin(), actions.end());
    for (int i = 0; i < rights_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = rights_->topLevelItem(i);
        item->setSelected(keep.contains(item->data(0, ActionRole).toInt()));
    }
}

void TfrmRight::SetDataScope(int scope) {
    const QList<qint64> employees = selectedEmployees();
    if (!model_->isOpen() || model_->rowCount() == 0 || employees.isEmpty()) return;
    const auto node = tree_->currentNode();
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    const qint64 currentId = current.isValid() ? model_->idAt(current.row()) : 0;
    db::Outcome out;
    db::Rows reopened;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded([&] {
                out = ::zelta::org::SetDataScope(db_, employees, scope);
                if (node) reopened = ListUsersOfNode(db_, *node);
            }))
            return;
    }
    if (!out.ok) widgets::ShowError(out.message);
    // Reopen the list so the new captions show, with the same rows selected.
    closeStaffList();
    model_->open(std::move(reopened));
    QItemSelection selection;
    for (qint64 id : employees) {
        const int row = model_->rowOf(id);
        if (row >= 0)
            selection.select(model_->index(row, 0),
                             model_->index(row, UserListModel::ColumnCount - 1));
    }
    grid_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const int currentRow = model_->rowOf(currentId);
    if (currentRow >= 0)
        grid_->selectionModel()->setCurrentIndex(model_->index(currentRow, 0),
                                                 QItemSelectionModel::NoUpdate);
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
    if (!out.ok) {
        widgets::ShowError(out.message);
        return;
    }
    // A generated password is shown this once and nowhere else; a typed one is not repeated.
    QString text = ask.generated()
                       ? tr("密码已重置。一次性密码：%1\n请转告员工，并提醒其登录后立即修改密码。")
                             .arg(ask.password())
                       : tr("密码已重置。员工登录后必须先修改密码。");
    if (!out.message.isEmpty()) text += QLatin1Char('\n') + out.message;
    widgets::ShowInfo(text);
}

void TfrmRight::GridContextMenu(const QPoint& pos) {
    const bool usable =
        model_->isOpen() && model_->rowCount() > 0 && grid_->selectionModel()->hasSelection();
    for (QAction* a : scopeActions_) a->setEnabled(usable);
    resetPassword_->setEnabled(usable);
    scopeMenu_->popup(grid_->viewport()->mapToGlobal(pos));
}

void TfrmRight::RightsContextMenu(const QPoint& pos) {
    if (rights_->selectedItems().isEmpty()) return;  // the menu belongs to a selection
    rightsMenu_->popup(rights_->viewport()->mapToGlobal(pos));
}

}  // namespace zelta::org
