/*
 * A dialog for picking a post node in an organization tree, then either reinstating employee eId
 * on that post or moving the employee to it, depending on the mode. The constructor builds the
 * tree and buttons and loads the tree limited by dataScope and userId. It then calls EmpTreeChange
 * once, so OK starts in the right state. EmpTreeChange keeps OK enabled only while the current
 * node is a post. OKCmdClick checks that again, runs the matching database call, and accepts the
 * dialog only when the outcome succeeds.
 */
#include "org/ui/TfrmChangePost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "org/StaffRegister.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::org {

TfrmChangePost::TfrmChangePost(db::Database& db, Mode mode, qint64 eId, int dataScope,
                               qint64 userId, QWidget* parent)
    : QDialog(parent), db_(db), mode_(mode), eId_(eId) {
    setObjectName(QStringLiteral("TfrmChangePost"));
    setWindowTitle(tr("岗位变动"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(380, 520);

    tree_ = new widgets::PathTreeView(TreeKind::Org, this);
    tree_->setObjectName(QStringLiteral("EmpTree"));
    tree_->enablePeopleSearch(db_);
    ok_ = new QPushButton(tr("确 定"), this);
    ok_->setObjectName(QStringLiteral("OKCmd"));
    // OK stays disabled until EmpTreeChange sees a post node; the double-click handler reads this
    // same flag.
    ok_->setEnabled(false);
    cancel_ = new QPushButton(tr("取 消"), this);
    cancel_->setObjectName(QStringLiteral("CancelCmd"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(mode == Reinstate ? tr("选择上岗的岗位:") : tr("选择新的岗位:"), this));
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);

    connect(tree_, &QTreeWidget::currentItemChanged, this, &TfrmChangePost::EmpTreeChange);
    // A double click acts as OK only when the current node is a post, as shown by OK being
    // enabled.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ok_->isEnabled()) OKCmdClick();
    });
    connect(ok_, &QPushButton::clicked, this, &TfrmChangePost::OKCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    widgets::ImeSwitcher::stamp(this);
    widgets::WaitCursor wait;
    // The load runs while the wait cursor object is alive, so the busy cursor lasts until the
    // constructor returns.
    widgets::guarded([&] { tree_->showTree(LoadScopedOrgTree(db_, true, dataScope, userId)); });
    // Sets OK for whatever node is current after loading, since no change signal may have fired
    // for it.
    EmpTreeChange();
}

void TfrmChangePost::EmpTreeChange() {
    const auto node = tree_->currentNode();
    ok_->setEnabled(node && node->idClass == PostNode);
}

void TfrmChangePost::OKCmdClick() {
    const auto node = tree_->currentNode();
    // Checked again here because OKCmdClick is public and can be called without going through the
    // enabled button.
    if (!node || node->idClass != PostNode) return;
    const db::Outcome out = mode_ == Reinstate ? ReinstateEmployee(db_, eId_, node->id)
                                               : MoveEmployeeToPost(db_, eId_, node->id);
    // On failure the dialog stays open, so another post can be chosen.
    if (!out) {
        widgets::ShowError(out.message);
        return;
    }
    accept();
}

}  // namespace zelta::org
