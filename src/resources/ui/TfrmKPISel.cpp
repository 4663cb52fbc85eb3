/*
 * Lets the user find KPIs by browsing class tree A, class tree B or a keyword search, shown on
 * three tabs, and tick any number of them in a one-column checkable list. Each fill replaces both
 * the list rows and kpis_, so row r always shows kpis_[r]. checkedKpis depends on that to return
 * the ticked KPIs. Changing the current item in a tree loads that class's KPIs, and Find loads the
 * keyword matches. Database errors leave the list empty and show a message.
 */
#include "resources/ui/TfrmKPISel.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Session.h"
#include "resources/ui/TfrmCCTree.h"
#include "resources/ui/TfrmCCTree2.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::resources {

TfrmKPISel::TfrmKPISel(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setWindowTitle(tr("指标查找"));
    tabs_ = new QTabWidget(this);
    treeA_ = new TfrmCCTree(db, false, this);
    treeB_ = new TfrmCCTree2(db, false, this);
    auto* keywordPage = new QWidget(this);
    keyword_ = new QLineEdit(keywordPage);
    find_ = new QPushButton(tr("查 找 "), keywordPage);
    auto* keywordLayout = new QVBoxLayout(keywordPage);
    keywordLayout->addWidget(new QLabel(tr("请输入绩效指标包含的关键字"), keywordPage));
    keywordLayout->addWidget(keyword_);
    keywordLayout->addWidget(find_, 0, Qt::AlignRight);
    keywordLayout->addStretch();
    tabs_->addTab(treeA_, tr("分类A查找"));
    tabs_->addTab(treeB_, tr("分类B查找"));
    tabs_->addTab(keywordPage, tr("关键字查找"));

    model_ = new QStandardItemModel(0, 1, this);
    model_->setHorizontalHeaderLabels({tr("绩效指标")});
    list_ = new QTableView(this);
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    ok_ = new QPushButton(tr("确 定"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    // Neither button becomes the default when it gets focus.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    auto* split = new QSplitter(this);
    split->addWidget(tabs_);
    split->addWidget(list_);
    split->setSizes({260, 380});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addLayout(buttons);
    resize(680, 460);

    treeA_->loadTree();
    treeB_->loadTree();
    connect(treeA_, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(treeA_); });
    connect(treeB_, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(treeB_); });
    connect(find_, &QPushButton::clicked, this, &TfrmKPISel::FindClick);
    // The find button is the default while the keyword box has the focus.
    connect(keyword_, &QLineEdit::returnPressed, this, &TfrmKPISel::FindClick);
    // Double-clicking a row toggles its tick.
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        QStandardItem* item = model_->item(index.row());
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
}

void TfrmKPISel::fill(const std::vector<Kpi>& kpis) {
    // kpis_ is kept in the same order as the rows, so checkedKpis can map row r to kpis_[r].
    kpis_ = kpis;
    model_->removeRows(0, model_->rowCount());
    for (size_t i = 0; i < kpis.size(); ++i) {
        auto* item = new QStandardItem(kpis[i].name);
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        item->setToolTip(kpis[i].memo);
        // Odd rows (1, 3, 5, …) get a tinted background to make the rows easier to tell apart.
        if (i % 2 == 1) item->setBackground(QColor(238, 250, 255));
        model_->appendRow(item);
    }
}

void TfrmKPISel::TreeChange(ClassTreeView* tree) {
    const auto node = tree->currentNode();
    // No current item, or the root, shows an empty list rather than keeping the previous class's
    // KPIs.
    if (!node || node->isRoot()) {
        fill({});
        return;
    }
    try {
        widgets::WaitCursor wait;
        fill(LoadKPIList(db_, tree->kind(), node->id, app::Session::currentUserId(),
                         app::Session::currentDataScope()));
    } catch (const db::DbError& e) {
        // On a database error the list is emptied and the error is shown with a "search failed"
        // prefix.
        fill({});
        widgets::ShowError(tr("查找失败：") + e.text());
    }
}

void TfrmKPISel::FindClick() {
    // The list is cleared first, so a search that throws leaves it empty instead of showing the
    // previous results.
    fill({});
    try {
        widgets::WaitCursor wait;
        fill(SearchKPIs(db_, keyword_->text()));
    } catch (const db::DbError& e) {
        widgets::ShowError(tr("查找失败：") + e.text());
    }
}

void TfrmKPISel::setChecked(int row, bool checked) {
    // A row outside the list has no item, so the call does nothing.
    if (QStandardItem* item = model_->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

std::vector<Kpi> TfrmKPISel::checkedKpis() const {
    std::vector<Kpi> out;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->item(r)->checkState() == Qt::Checked)
            out.push_back(kpis_[static_cast<size_t>(r)]);
    return out;
}

}  // namespace zelta::resources
