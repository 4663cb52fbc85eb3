/*
 * Lists the logged-in user's pending appraisal work in the current project and opens the chosen
 * item. refresh loads the worklist through appraisal::LoadWorklist, sets the deadline label and
 * rebuilds the kind filter with per-kind counts. applyFilter then narrows the list by kind and
 * find text into shown_ and rebuilds the tree lines. openCurrent maps the current line back to its
 * WorkItem and hands it to WorklistPanel::openWorkItem. The list reloads at construction, on 刷新,
 * and whenever this window's child window in the main window's MDI area is activated again.
 */
#include "app/ui/TfrmWorklist.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/TfrmMain.h"
#include "app/ui/WorklistPanel.h"
#include "db/SqlValue.h"
#include "widgets/Guarded.h"

namespace zelta::app {

using appraisal::WorkItem;
using appraisal::WorkKind;

namespace {

// FinalCorrection breaks out to the shared fallback, so any value outside the first two cases,
// including one cast from an unknown int, is named 待最终修正.
QString kindName(WorkKind kind) {
    switch (kind) {
        case WorkKind::SelfEvaluation:
            return QObject::tr("待自评");
        case WorkKind::MainEvaluation:
            return QObject::tr("待主评/审核");
        case WorkKind::FinalCorrection:
            break;
    }
    return QObject::tr("待最终修正");
}

// This order is the order of the kind filter. Entry 0 is 全部 with data -1, and entries 1 to 3
// follow this array, each holding the kind's int value as data.
constexpr WorkKind kKinds[] = {WorkKind::SelfEvaluation, WorkKind::MainEvaluation,
                               WorkKind::FinalCorrection};

}  // namespace

TfrmWorklist::TfrmWorklist(db::Database& db, qint64 userId, QWidget* parent)
    : QWidget(parent), db_(db), userId_(userId) {
    setObjectName(QStringLiteral("TfrmWorklist"));
    setWindowTitle(tr("我的待办"));

    deadline_ = new QLabel(this);
    deadline_->setObjectName(QStringLiteral("worklistDeadline"));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("KindFilter"));
    kind_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    find_ = new QLineEdit(this);
    find_->setObjectName(QStringLiteral("FindEdit"));
    find_->setPlaceholderText(tr("考核表或被考核者的名称（Ctrl+F）"));
    find_->setClearButtonEnabled(true);
    find_->setMinimumWidth(260);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("CountLabel"));
    auto* kindLabel = new QLabel(tr("类别(&K)："), this);
    kindLabel->setBuddy(kind_);
    auto* findLabel = new QLabel(tr("查找(&F)："), this);
    findLabel->setBuddy(find_);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("worklistList"));
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({tr("类别"), tr("考核表/考核对象"), tr("被考核者")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->header()->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
    // The appraisee right beside the table's name, not at the far edge of a wide window.
    list_->header()->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    list_->header()->setMinimumSectionSize(120);
    list_->header()->setStretchLastSection(true);
    list_->setToolTip(tr("双击或按回车打开该项"));

    open_ = new QPushButton(tr("打 开"), this);
    auto* refreshButton = new QPushButton(tr("刷 新"), this);
    auto* exit = new QPushButton(tr("退 出"), this);
    for (QPushButton* b : {open_, refreshButton, exit}) b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(kindLabel);
    top->addWidget(kind_);
    top->addSpacing(12);
    top->addWidget(findLabel);
    top->addWidget(find_, 1);
    top->addSpacing(12);
    top->addWidget(deadline_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_, 1);
    bottom->addWidget(open_);
    bottom->addWidget(refreshButton);
    bottom->addWidget(exit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(list_, 1);
    v->addLayout(bottom);

    // WidgetWithChildrenShortcut limits Ctrl+F to times when focus is inside this window, so
    // several child windows in the MDI area do not compete for the same key.
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, [this] {
        find_->setFocus(Qt::ShortcutFocusReason);
        find_->selectAll();
    });
    connect(kind_, &QComboBox::currentIndexChanged, this, &TfrmWorklist::applyFilter);
    connect(find_, &QLineEdit::textChanged, this, &TfrmWorklist::applyFilter);
    connect(find_, &QLineEdit::returnPressed, this, [this] {
        // Enter in the find field goes to the list, on its first line.
        if (list_->topLevelItemCount() == 0) return;
        list_->setFocus();
        if (!list_->currentItem()) list_->setCurrentItem(list_->topLevelItem(0));
    });
    connect(list_, &QTreeWidget::itemActivated, this, [this] { openCurrent(); });
    connect(open_, &QPushButton::clicked, this, &TfrmWorklist::openCurrent);
    connect(refreshButton, &QPushButton::clicked, this, &TfrmWorklist::refresh);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    // Back in front after a line's window closed: what was done there leaves the list.
    if (TfrmMain* main = TfrmMain::instance())
        connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // The signal fires whenever any child window is activated; only this window's own
            // sub-window triggers a reload.
            if (sub && sub->widget() == this) refresh();
        });
    refresh();
}

void TfrmWorklist::refresh() {
    widgets::guarded(
        [&] { worklist_ = appraisal::LoadWorklist(db_, userId_, QDate::currentDate()); });
    if (!worklist_.hasProject) {
        deadline_->setText(tr("系统当前无考核"));
    } else if (worklist_.endDate.isValid()) {
        const QString end = db::formatDate(worklist_.endDate);
        deadline_->setText(worklist_.daysLeft >= 0 ? tr("%1 截止日期：%2，还剩 %3 天")
                                                         .arg(worklist_.projectName, end)
                                                         .arg(worklist_.daysLeft)
                                                   : tr("%1 截止日期：%2，已逾期 %3 天")
                                                         .arg(worklist_.projectName, end)
                                                         .arg(-worklist_.daysLeft));
    } else {
        deadline_->setText(worklist_.projectName);
    }
    // The kinds with their counts; the chosen one stays chosen.
    const int chosen = kind_->currentIndex() < 0 ? 0 : kind_->currentIndex();
    {
        // The blocker keeps clear, addItem and setCurrentIndex from firing currentIndexChanged and
        // running applyFilter on a half-built combo; applyFilter runs once below instead.
        const QSignalBlocker quiet(kind_);
        kind_->clear();
        size_t all = 0;
        for (WorkKind k : kKinds) all += worklist_.of(k).size();
        // Example: 2 self-evaluations, 1 main evaluation and 0 final corrections give 全部（3）,
        // followed by 待自评（2）, 待主评/审核（1） and 待最终修正（0）.
        kind_->addItem(tr("全部（%1）").arg(all), -1);
        for (WorkKind k : kKinds)
            kind_->addItem(tr("%1（%2）").arg(kindName(k)).arg(worklist_.of(k).size()),
                           static_cast<int>(k));
        kind_->setCurrentIndex(chosen);
    }
    applyFilter();
}

void TfrmWorklist::applyFilter() {
    // Data -1 (全部) means no kind filter; any other value is cast back to WorkKind.
    const int k = kind_->currentData().toInt();
    const std::optional<WorkKind> kind =
        k < 0 ? std::nullopt : std::optional<WorkKind>(static_cast<WorkKind>(k));
    shown_ = appraisal::FilterWorklist(worklist_, kind, find_->text());
    list_->clear();
    QList<QTreeWidgetItem*> lines;
    for (size_t i = 0; i < shown_.size(); ++i) {
        const WorkItem& w = shown_[i];
        // For final corrections the second column repeats the object name instead of showing the
        // table name.
        auto* line = new QTreeWidgetItem(
            {kindName(w.kind), w.kind == WorkKind::FinalCorrection ? w.objectName : w.tableName,
             w.objectName});
        // Each line keeps its index into shown_, which openCurrent uses to find the WorkItem.
        // These indices stay valid only until the next applyFilter rebuilds both shown_ and the
        // list.
        line->setData(0, Qt::UserRole, static_cast<int>(i));
        lines << line;
    }
    list_->addTopLevelItems(lines);
    size_t all = 0;
    for (WorkKind kk : kKinds) all += worklist_.of(kk).size();
    // Without a project the count is blank, and with a project but no items a no-work message
    // shows. Example: 3 items in all with 1 shown gives 共 1 项（全部 3 项）, while 3 shown gives 共 3 项.
    if (!worklist_.hasProject || all == 0)
        count_->setText(worklist_.hasProject ? tr("您在当前考核中没有待办事项") : QString());
    else if (shown_.size() == all)
        count_->setText(tr("共 %1 项").arg(all));
    else
        count_->setText(tr("共 %1 项（全部 %2 项）").arg(shown_.size()).arg(all));
    open_->setEnabled(!shown_.empty());
}

void TfrmWorklist::openCurrent() {
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item) return;
    const int i = item->data(0, Qt::UserRole).toInt();
    // Out-of-range indices are ignored. When openWorkItem returns false, the list is rebuilt from
    // a fresh LoadWorklist.
    if (i < 0 || i >= static_cast<int>(shown_.size())) return;
    if (!WorklistPanel::openWorkItem(shown_[static_cast<size_t>(i)])) refresh();
}

}  // namespace zelta::app
