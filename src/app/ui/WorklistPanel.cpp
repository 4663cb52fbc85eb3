/*
 * Builds the to-do frame shown on the main window's background: a heading, a button for the full
 * worklist window, a deadline label, a message label and a two-column tree. refresh loads the
 * Worklist for the user and today's date and rebuilds everything; the constructor and each
 * showEvent call it. Each tree line stores its index within its kind's list in column 0 and its
 * kind in column 1. itemDoubleClicked reads these back into list_, so the tree and list_ must come
 * from the same refresh. openWorkItem runs the main-window action for the kind, then selects the
 * table or object in the window that becomes active.
 */
#include "app/ui/WorklistPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ActionIndex.h"
#include "app/ui/BackgroundPanel.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmWorklist.h"
#include "appraisal/ui/EvaluationWindow.h"
#include "appraisal/ui/TfrmModify.h"
#include "db/SqlValue.h"

namespace zelta::app {

using appraisal::WorkItem;
using appraisal::WorkKind;

namespace {

// Group rows store -1 under this role, and line rows store their index in it.
constexpr int kItemRole = Qt::UserRole;  // index of the line in its group

// FinalCorrection, and any value the switch does not list, gets the last caption; the count goes
// in the brackets, so 3 lines read "（3）".
QString groupCaption(WorkKind kind, size_t count) {
    switch (kind) {
        case WorkKind::SelfEvaluation:
            return QObject::tr("待自评的考核表（%1）").arg(count);
        case WorkKind::MainEvaluation:
            return QObject::tr("待主评/审核的考核表（%1）").arg(count);
        case WorkKind::FinalCorrection:
            break;
    }
    return QObject::tr("待最终修正的考核对象（%1）").arg(count);
}

// Maps a kind to the main-window action that opens its window; FinalCorrection and unlisted values
// go to Modify.
int actionOf(WorkKind kind) {
    switch (kind) {
        case WorkKind::SelfEvaluation:
            return action::Self;
        case WorkKind::MainEvaluation:
            return action::Admin;
        case WorkKind::FinalCorrection:
            break;
    }
    return action::Modify;
}

}  // namespace

WorklistPanel::WorklistPanel(db::Database& db, qint64 userId, QWidget* parent)
    : QFrame(parent), db_(db), userId_(userId) {
    setObjectName(QStringLiteral("WorklistPanel"));
    setStyleSheet(QStringLiteral(
        "QFrame#WorklistPanel { background: rgba(255,255,255,200); border: 1px solid #b9cde6; "
        "border-radius: 10px; }"));
    auto* heading = new QLabel(tr("我的待办"), this);
    heading->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #2f6db5; border-radius: 6px; padding: "
                       "5px 8px; font-size: 15px; font-weight: bold; }"));
    deadline_ = new QLabel(this);
    deadline_->setObjectName(QStringLiteral("worklistDeadline"));
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("worklistMessage"));
    message_->setStyleSheet(QStringLiteral("QLabel { color: #3d5a80; font-size: 14px; }"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("worklistTree"));
    tree_->setColumnCount(2);
    tree_->setHeaderLabels({tr("考核表/考核对象"), tr("被考核者")});
    tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree_->setMinimumHeight(110);
    tree_->setToolTip(tr("双击打开该项"));
    // A double-click and Enter (itemActivated) both go to the same handler.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { itemDoubleClicked(item); });
    connect(tree_, &QTreeWidget::itemActivated, this,  // Enter on a line
            [this](QTreeWidgetItem* item) { itemDoubleClicked(item); });

    window_ = new QPushButton(tr("在窗口中查看全部(&W)"), this);
    window_->setObjectName(QStringLiteral("worklistWindowButton"));
    window_->setToolTip(tr("在单独的窗口中列出全部待办，可按类别筛选和查找"));
    window_->setAutoDefault(false);
    connect(window_, &QPushButton::clicked, this, &WorklistPanel::openWindow);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addWidget(window_);
    top->addStretch(1);
    top->addWidget(deadline_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 12);
    v->addLayout(top);
    v->addWidget(message_);
    v->addWidget(tree_, 1);
    // Filled at construction, so the panel has content before its first show.
    refresh();
}

WorklistPanel* WorklistPanel::attachTo(BackgroundPanel* background, db::Database& db,
                                       qint64 userId) {
    auto* panel = new WorklistPanel(db, userId, background);
    panel->setMaximumWidth(960);
    // The panel goes in before the layout's last item. For items [buttons, stretch]: the spacing
    // is inserted at 1, the panel at 2, and the trailing stretch (now the last item) gets stretch
    // 0. A background whose layout is not a QVBoxLayout only becomes the panel's parent.
    if (auto* layout = qobject_cast<QVBoxLayout*>(background->layout())) {
        layout->insertSpacing(layout->count() - 1, 12);
        layout->insertWidget(layout->count() - 1, panel, 1, Qt::AlignHCenter);
        // The height left under the picture goes to the list, not to the empty space below.
        layout->setStretch(layout->count() - 1, 0);
    }
    panel->setMinimumWidth(720);
    return panel;
}

void WorklistPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    refresh();
}

void WorklistPanel::refresh() {
    // list_ is replaced as a whole; the lines built below index into it, so it must not change
    // without rebuilding the tree.
    list_ = appraisal::LoadWorklist(db_, userId_, QDate::currentDate());
    tree_->clear();
    message_->show();
    // The window button shows only when there is at least one line; it is set before either early
    // return.
    window_->setVisible(!list_.empty());
    if (!list_.hasProject) {
        deadline_->clear();
        message_->setText(tr("系统当前无考核"));
        tree_->hide();
        return;
    }
    if (list_.endDate.isValid()) {
        const QString end = db::formatDate(list_.endDate);
        // A negative count means the project is overdue and is shown as a positive number in bold
        // red: daysLeft -3 reads as overdue by 3 days.
        if (list_.daysLeft >= 0) {
            deadline_->setText(
                tr("%1 截止日期：%2，还剩 %3 天").arg(list_.projectName, end).arg(list_.daysLeft));
            deadline_->setStyleSheet(QStringLiteral("QLabel { color: #16365f; }"));
        } else {
            deadline_->setText(tr("%1 截止日期：%2，已逾期 %3 天")
                                   .arg(list_.projectName, end)
                                   .arg(-list_.daysLeft));
            deadline_->setStyleSheet(
                QStringLiteral("QLabel { color: #c0392b; font-weight: bold; }"));
        }
    } else {
        // Without a valid end date only the project name is shown.
        deadline_->setText(list_.projectName);
    }
    if (list_.empty()) {
        message_->setText(tr("您在当前考核中没有待办事项"));
        tree_->hide();
        return;
    }
    message_->clear();
    message_->hide();
    tree_->show();
    for (WorkKind kind :
         {WorkKind::SelfEvaluation, WorkKind::MainEvaluation, WorkKind::FinalCorrection}) {
        const auto& items = list_.of(kind);
        if (items.empty()) continue;
        auto* group = new QTreeWidgetItem(tree_, {groupCaption(kind, items.size())});
        group->setData(0, kItemRole, -1);
        // Groups are enabled but not selectable, and carry -1, so they open nothing.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        for (size_t i = 0; i < items.size(); ++i) {
            const WorkItem& w = items[i];
            auto* line = new QTreeWidgetItem(
                group,
                {kind == WorkKind::FinalCorrection ? w.objectName : w.tableName, w.objectName});
            line->setData(0, kItemRole, static_cast<int>(i));
            line->setData(1, kItemRole, static_cast<int>(kind));
        }
        group->setExpanded(true);
    }
}

void WorklistPanel::openWindow() {
    // Does nothing without a main window; the factory builds the full list for the same database
    // and user.
    if (TfrmMain* main = TfrmMain::instance())
        main->openChildWindow(QStringLiteral("worklist"),
                              [this] { return new TfrmWorklist(db_, userId_); });
}

void WorklistPanel::itemDoubleClicked(QTreeWidgetItem* item) {
    // A null item and top-level group rows are ignored.
    if (!item || !item->parent()) return;
    const int index = item->data(0, kItemRole).toInt();
    const auto kind = static_cast<WorkKind>(item->data(1, kItemRole).toInt());
    const auto& items = list_.of(kind);
    // The bounds check rejects an index that no longer fits the kind's list.
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    // Copied, because the refresh below replaces list_ and a reference into it would dangle; a
    // line that fails to open is likely gone, so the list is read again.
    const WorkItem w = items[static_cast<size_t>(index)];
    if (!openItem(w)) refresh();
}

bool WorklistPanel::openWorkItem(const WorkItem& item) {
    TfrmMain* main = TfrmMain::instance();
    if (!main) return false;
    // Relies on runAction leaving the target window as the active sub-window. Any missing link (no
    // main window, no active sub-window, a widget of another type, or a failed select) gives
    // false.
    main->runAction(actionOf(item.kind));
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    if (!sub) return false;
    if (item.kind == WorkKind::FinalCorrection) {
        auto* window = qobject_cast<appraisal::TfrmModify*>(sub->widget());
        return window && window->selectObject(item.eoId);
    }
    auto* window = qobject_cast<appraisal::EvaluationWindow*>(sub->widget());
    return window && window->selectTable(item.etId);
}

}  // namespace zelta::app
