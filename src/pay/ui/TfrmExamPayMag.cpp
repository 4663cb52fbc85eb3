/*
 * A child window that shows and manages performance-pay sheets. The user picks an account set, a
 * department in the scoped organisation tree and a run in the combo box. LoadClick then fetches
 * the sheet through LoadPaySheet and shows it with showSheet. sheet_, runId_ and runName_ describe
 * the sheet on screen. clearSheet resets them and disables the entry, delete and export buttons,
 * and only showSheet enables those buttons again. Commands act on that loaded state: the entry
 * card gets sheet_.rows, the deletes use runId_ and set_, and export writes the columns as
 * displayed. Status panels 1 to 4 hold the set name, the department, the run and the row count.
 */
#include "pay/ui/TfrmExamPayMag.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/UserContext.h"
#include "exchange/PayExport.h"
#include "org/OrgDetails.h"
#include "org/PathTree.h"
#include "pay/PayRun.h"
#include "pay/ui/PayUi.h"
#include "pay/ui/TfrmATSel.h"
#include "pay/ui/TfrmInExamPay.h"
#include "pay/ui/TfrmNewExamPay.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/PathTreeView.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::pay {

namespace {

// The object name makes each button findable by name, as the other named widgets in this window
// are.
QToolButton* toolButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

TfrmExamPayMag::TfrmExamPayMag(db::Database& db, qint64 userId, int dataScope, QWidget* parent)
    : QWidget(parent), db_(db), dataScope_(dataScope) {
    setObjectName(QStringLiteral("frmExamPayMag"));
    setWindowTitle(tr("绩效工资管理"));
    resize(1100, 680);

    auto* bar = new QToolBar(this);
    auto* choose = toolButton(QStringLiteral("ToolButton2"), tr("选择帐套"), bar);
    auto* newPay = toolButton(QStringLiteral("ToolButton4"), tr("新建工资"), bar);
    InCmd_ = toolButton(QStringLiteral("InCmd"), tr("录入工资"), bar);
    DelCmd_ = toolButton(QStringLiteral("DelCmd"), tr("删 除"), bar);
    OUTCMD_ = toolButton(QStringLiteral("OUTCMD"), tr(" 导 出"), bar);
    auto* exitButton = toolButton(QStringLiteral("ToolButton7"), tr(" 退  出"), bar);
    auto* delMenu = new QMenu(DelCmd_);
    connect(delMenu->addAction(tr("删除员工工资")), &QAction::triggered, this,
            &TfrmExamPayMag::DeleteEmployeeClick);
    connect(delMenu->addAction(tr("删除工资单")), &QAction::triggered, this,
            &TfrmExamPayMag::DeleteSheetClick);
    DelCmd_->setMenu(delMenu);
    DelCmd_->setPopupMode(QToolButton::InstantPopup);
    auto* outMenu = new QMenu(OUTCMD_);
    connect(outMenu->addAction(tr("导出工资表到 EXCEL")), &QAction::triggered, this,
            &TfrmExamPayMag::ExportSheetClick);
    connect(outMenu->addAction(tr("导出工资条到 EXCEL")), &QAction::triggered, this,
            &TfrmExamPayMag::ExportSlipsClick);
    OUTCMD_->setMenu(outMenu);
    OUTCMD_->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {choose, newPay, InCmd_, DelCmd_, OUTCMD_, exitButton}) bar->addWidget(b);

    DptTree_ = new widgets::PathTreeView(org::TreeKind::Org, this);
    DptTree_->setObjectName(QStringLiteral("DptTree"));
    DptTree_->enablePeopleSearch(db_);
    DptName_ = new QLabel(this);
    DptName_->setObjectName(QStringLiteral("DptName"));
    EFName_ = new QComboBox(this);
    EFName_->setObjectName(QStringLiteral("EFName"));
    EFName_->setMinimumWidth(220);
    auto* load = new QPushButton(tr("载入"), this);
    load->setObjectName(QStringLiteral("Load"));
    PayList_ = new QTreeWidget(this);
    PayList_->setObjectName(QStringLiteral("PayList"));
    PayList_->setRootIsDecorated(false);
    PayList_->setUniformRowHeights(true);
    PayList_->setAlternatingRowColors(true);
    PayList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The sheet has no columns until a sheet is loaded. showSheet sets them from the sheet's
    // captions.
    PayList_->setColumnCount(0);
    progress_ = new QProgressBar(this);
    progress_->setMaximumHeight(8);
    progress_->setTextVisible(false);
    progress_->hide();

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(DptTree_, 1);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(tr("部门："), right));
    chooser->addWidget(DptName_, 1);
    chooser->addWidget(new QLabel(tr("绩效考核"), right));
    chooser->addWidget(EFName_);
    chooser->addWidget(load);
    rightLayout->addLayout(chooser);
    rightLayout->addWidget(progress_);
    rightLayout->addWidget(PayList_, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 860});

    auto* status = new QStatusBar(this);
    // Panel 5 has no minimum width and a stretch of 1, so it takes up the rest of the bar after
    // the five fixed panels.
    for (int i = 0; i < 6; ++i) {
        status_[i] = new QLabel(this);
        status_[i]->setMinimumWidth(i == 5 ? 0 : 90);
        status->addWidget(status_[i], i == 5 ? 1 : 0);
    }
    status_[0]->setText(tr("当前帐套："));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(status);

    connect(choose, &QToolButton::clicked, this, &TfrmExamPayMag::ChooseAccountSetClick);
    connect(newPay, &QToolButton::clicked, this, &TfrmExamPayMag::NewPayClick);
    connect(InCmd_, &QToolButton::clicked, this, &TfrmExamPayMag::InCmdClick);
    // Exit closes the parent when there is one, such as the sub-window hosting this widget.
    // Otherwise it closes the widget itself.
    connect(exitButton, &QToolButton::clicked, this, [this] {
        if (parentWidget())
            parentWidget()->close();
        else
            close();
    });
    connect(load, &QPushButton::clicked, this, &TfrmExamPayMag::LoadClick);
    // Double-clicking a row opens the entry card at that row. InCmdClick itself returns when no
    // sheet is loaded.
    connect(PayList_, &QTreeWidget::itemDoubleClicked, this, &TfrmExamPayMag::InCmdClick);
    connect(DptTree_, &QTreeWidget::currentItemChanged, this, [this] {
        const auto node = DptTree_->currentNode();
        DptName_->setText(node ? node->text : QString());
    });

    widgets::ImeSwitcher::stamp(this);
    // The tree holds only the part of the organisation that dataScope and userId allow. If guarded
    // fails, the tree is left empty.
    widgets::guarded(
        [&] { DptTree_->showTree(org::LoadScopedOrgTree(db_, true, dataScope, userId)); });
    ListPayRuns();
    // The entry, delete and export buttons start disabled and stay so until a sheet is loaded.
    clearSheet();
}

QString TfrmExamPayMag::statusText(int panel) const {
    return panel >= 0 && panel < 6 ? status_[panel]->text() : QString();
}

// Any sheet on screen belongs to the previous set, so it is cleared. This means a shown row always
// implies set_ is set.
void TfrmExamPayMag::setAccountSet(const AccountSet& set) {
    set_ = set;
    status_[1]->setText(set.name);
    clearSheet();
}

// The current run's id is kept across the reload and selected again if it still exists. Otherwise
// the last run is selected. For example, with 3 runs where the old one is gone, index 2 is chosen.
// An empty combo gets index -1, which LoadClick treats as no run chosen.
void TfrmExamPayMag::ListPayRuns() {
    const QVariant current = EFName_->currentData();
    EFName_->clear();
    widgets::guarded([&] {
        for (const auto& run : pay::ListPayRuns(db_)) EFName_->addItem(run.name, run.id);
    });
    const int again = EFName_->findData(current);
    EFName_->setCurrentIndex(again >= 0 ? again : EFName_->count() - 1);
}

// runName_ is not reset. Every reader first checks that a sheet is loaded.
void TfrmExamPayMag::clearSheet() {
    sheet_ = {};
    runId_ = 0;
    PayList_->clear();
    PayList_->setColumnCount(0);
    status_[2]->clear();
    status_[3]->clear();
    status_[4]->setText(QStringLiteral("0"));
    for (QToolButton* b : {InCmd_, DelCmd_, OUTCMD_}) b->setEnabled(false);
}

void TfrmExamPayMag::ChooseAccountSetClick() {
    const auto chosen = ChooseAccountSet(db_, this);
    if (chosen) setAccountSet(*chosen);
}

// The run list is reloaded after the dialog so that a newly created run appears while the previous
// choice stays selected.
void TfrmExamPayMag::NewPayClick() {
    if (!set_) return;
    TfrmNewExamPay dialog(db_, set_->id, set_->name, this);
    dialog.exec();
    ListPayRuns();
}

void TfrmExamPayMag::LoadClick() {
    // This check runs before the sheet is cleared, so a missing run leaves the current sheet on
    // screen. Every later early return happens after clearSheet.
    if (EFName_->currentIndex() < 0) {
        widgets::ShowInfo(tr("请选择考核期次！"));
        return;
    }
    clearSheet();
    // Without a chosen set, the click just empties the sheet, with no message.
    if (!set_) return;
    const auto node = DptTree_->currentNode();
    if (!node) {
        widgets::ShowInfo(tr("请选择部门信息！"));
        return;
    }
    // Loading at the root needs a scope that ScopeAllowsRoot accepts. Lower nodes are already
    // limited by the scoped tree.
    if (node->isRoot() && !org::ScopeAllowsRoot(dataScope_)) {
        widgets::ShowWarning(tr("您没有权限！"));
        return;
    }
    const qint64 runId = EFName_->currentData().toLongLong();
    PaySheetNode where{node->id, node->idClass, node->level};
    // For the root, the class and level are passed as 0 instead of the node's own values.
    if (node->isRoot()) where = {node->id, 0, 0};
    PaySheet loaded;
    bool ok = false;
    {
        widgets::WaitCursor wait;
        progress_->show();
        ok = widgets::guarded([&] {
            // The callback resets the bar's maximum on every call, so the total may change between
            // calls.
            loaded = LoadPaySheet(db_, runId, set_->id, where, [this](int done, int total) {
                progress_->setMaximum(total);
                progress_->setValue(done);
            });
        });
        progress_->hide();
    }
    // On failure the sheet stays cleared, with the buttons disabled.
    if (!ok) return;
    if (loaded.empty()) {
        widgets::ShowInfo(tr("没有满足当前条件的绩效工资表！"));
        return;
    }
    sheet_ = std::move(loaded);
    runId_ = runId;
    // The run name is taken at load time, so choosing another run in the combo box afterwards does
    // not change the labels, the confirmations or the export names.
    runName_ = EFName_->currentText();
    status_[2]->setText(node->text);
    status_[3]->setText(runName_);
    showSheet();
}

void TfrmExamPayMag::showSheet() {
    // Repainting is suspended while the rows are built and added in one call, and resumed once the
    // column widths are set.
    PayList_->setUpdatesEnabled(false);
    PayList_->clear();
    const QStringList captions = paySheetCaptions(sheet_);
    PayList_->setColumnCount(captions.size());
    PayList_->setHeaderLabels(captions);
    QList<QTreeWidgetItem*> items;
    items.reserve(int(sheet_.rows.size()));
    const QIcon icon = payIcon();
    for (const auto& row : sheet_.rows) {
        auto* item = new QTreeWidgetItem(paySheetRowTexts(row));
        item->setIcon(0, icon);
        for (int c = 0; c < captions.size(); ++c)
            item->setTextAlignment(c, c >= 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        items << item;
    }
    PayList_->addTopLevelItems(items);
    for (int c = 0; c < captions.size(); ++c)
        PayList_->header()->resizeSection(c, c == 0 ? 110 : 90);
    PayList_->setUpdatesEnabled(true);
    status_[4]->setText(QString::number(sheet_.rows.size()));
    for (QToolButton* b : {InCmd_, DelCmd_, OUTCMD_}) b->setEnabled(true);
}

// Returns -1 when there is no current item or it is not selected. A top-level index equals the
// index into sheet_.rows, because rows are added in order and deletions remove both at the same
// position.
int TfrmExamPayMag::selectedRow() const {
    QTreeWidgetItem* item = PayList_->currentItem();
    return item && item->isSelected() ? PayList_->indexOfTopLevelItem(item) : -1;
}

void TfrmExamPayMag::InCmdClick() {
    if (sheet_.empty() || !set_) return;
    // With no selected row, the card opens at the first employee.
    const int row = std::max(0, selectedRow());
    TfrmInExamPay card(db_, runId_, set_->id, sheet_.rows, row, status_[1]->text(), runName_, this);
    // Neither sheet_ nor the list is reloaded after the card closes.
    card.exec();
}

void TfrmExamPayMag::DeleteEmployeeClick() {
    const int row = selectedRow();
    if (row < 0) {
        widgets::ShowInfo(tr("没有员工被选中！"));
        return;
    }
    // set_ is used below without a check, because a valid row exists only while a sheet loaded for
    // set_ is shown.
    const PaySheetRow& e = sheet_.rows[size_t(row)];
    if (!widgets::AskConfirm(tr("确实要删除 “%1” 【%2】 的工资吗？").arg(e.name, runName_))) return;
    const db::Outcome out = DeleteEmployeePay(db_, runId_, set_->id, e.eId);
    if (!out) {
        widgets::ShowWarning(out.message);
        return;
    }
    // The row is removed from sheet_ and from the list at the same index, so the two stay aligned
    // for selectedRow.
    sheet_.rows.erase(sheet_.rows.begin() + row);
    delete PayList_->takeTopLevelItem(row);
    status_[4]->setText(QString::number(sheet_.rows.size()));
    // Deleting the last row clears the whole sheet and disables the buttons.
    if (sheet_.rows.empty()) clearSheet();
}

void TfrmExamPayMag::DeleteSheetClick() {
    // runId_ 0 means no sheet is loaded.
    if (!set_ || runId_ == 0) return;
    if (!widgets::AskConfirm(
            tr("确实要删除帐套 “%1” 【%2】 的工资单吗？").arg(set_->name, runName_)))
        return;
    const db::Outcome out = DeletePaySheet(db_, runId_, set_->id);
    if (!out) {
        widgets::ShowError(out.message);
        return;
    }
    clearSheet();
}

namespace {

// The export uses the header texts and the cell texts exactly as displayed, not the values in
// sheet_.
exchange::PayListTable shownTable(const QTreeWidget* list) {
    exchange::PayListTable table;
    for (int c = 0; c < list->columnCount(); ++c) table.captions << list->headerItem()->text(c);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c) texts << list->topLevelItem(r)->text(c);
        table.rows.push_back(texts);
    }
    return table;
}

}  // namespace

void TfrmExamPayMag::ExportSheetClick() {
    exportShown(false);
}

void TfrmExamPayMag::ExportSlipsClick() {
    exportShown(true);
}

void TfrmExamPayMag::exportShown(bool slips) {
    if (sheet_.empty()) return;
    // The heading takes the set name from status panel 1, the loaded run's name, and today's date.
    // The company name is filled in only if its read succeeds, and is otherwise left empty.
    exchange::PayExportHeading heading{status_[1]->text(), runName_, {}, QDate::currentDate()};
    widgets::guarded([&] { heading.company = org::ReadCompanyName(db_); });
    const QString kind = slips ? tr("工资条") : tr("工资表");
    // The suggested file is "<set> <run><kind>.xlsx" in the home directory.
    QString path = widgets::Prompter::current().saveFileName(
        slips ? tr("导出工资条到 EXCEL") : tr("导出工资表到 EXCEL"),
        QDir::home().filePath(
            QStringLiteral("%1 %2%3.xlsx").arg(heading.accountSet, runName_, kind)),
        tr("Excel 文件(*.xlsx)"));
    if (path.isEmpty()) return;
    // The extension check ignores case: "pay.XLSX" is kept and "pay" becomes "pay.xlsx".
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    exchange::SaveOutcome saved;
    {
        widgets::WaitCursor wait;
        const exchange::PayListTable table = shownTable(PayList_);
        // The table is built and written under the wait cursor. Messages are shown only after the
        // cursor is restored.
        saved = slips ? exchange::ExportPaySlips(table, heading, path)
                      : exchange::ExportPaySheet(table, heading, path);
    }
    if (!saved.ok()) {
        widgets::ShowError(saved.message());
        return;
    }
    // A successful save can still carry a notice, which is shown as a warning before the saved
    // file is reported.
    if (!saved.notice().isEmpty()) widgets::ShowWarning(saved.notice());
    widgets::ShowSavedFile(path);
}

}  // namespace zelta::pay
