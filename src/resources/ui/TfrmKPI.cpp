/*
 * Manages the KPI library in a window that has two class trees on tabs (A and B) beside a table of
 * the KPIs in one loaded class. A list is open while listNode_ holds the class it came from, and
 * listTree_ records which tree that class belongs to. requery uses this pair to reload the same
 * class after edits, deletes or reclassification. Switching tabs closes the list, so an open list
 * always belongs to the tree on the visible tab. Import works from whichever class is current in
 * the active tree, even when no list is open. Export writes the rows the model is currently
 * showing.
 */
#include "resources/ui/TfrmKPI.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/Session.h"
#include "exchange/KpiExchange.h"
#include "exchange/SheetReader.h"
#include "exchange/ui/ImportReportDialog.h"
#include "resources/KpiLibrary.h"
#include "resources/ui/KpiListModel.h"
#include "resources/ui/TfrmCC.h"
#include "resources/ui/TfrmCCTree.h"
#include "resources/ui/TfrmCCTree2.h"
#include "resources/ui/TfrmKPIClassSel.h"
#include "resources/ui/TfrmKPIFilter.h"
#include "resources/ui/TfrmKPIs.h"
#include "widgets/AutoBackup.h"
#include "widgets/Guarded.h"
#include "widgets/ListWindowParts.h"
#include "widgets/Prompter.h"
#include "widgets/WaitCursor.h"

namespace zelta::resources {

TfrmKPI::TfrmKPI(db::Database& db, QWidget* parent)
    : RecordListWindow(parent), db_(db), model_(new KpiListModel(this)) {
    grid()->setModel(model_);
    setWindowTitle(tr("考核指标库管理"));
    tabs_ = new QTabWidget(this);
    treeA_ = new TfrmCCTree(db, true, this);
    treeB_ = new TfrmCCTree2(db, true, this);
    tabs_->addTab(treeA_, tr("指标分类A"));
    tabs_->addTab(treeB_, tr("指标分类B"));

    grid()->horizontalHeader()->setSectionResizeMode(KpiListModel::ColName, QHeaderView::Stretch);
    grid()->horizontalHeader()->setSectionResizeMode(KpiListModel::ColPublic,
                                                     QHeaderView::ResizeToContents);
    scales_ = new QPushButton(tr("标 度"), this);
    layOut(tabs_, {scales_},
           {tr("新增指标"), tr("编辑指标"), tr("删除指标"), tr("过滤指标"), tr("设置标度"),
            tr("分类选择"), tr("导入指标"), tr("导出指标")},
           ChooseClass, [this] { EditClick(); });
    watchTree(treeA_);
    watchTree(treeB_);
    // A loaded list belongs to one tree, so changing the tab closes it and re-evaluates the
    // buttons for the newly shown tree.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        closeList();
        updateButtons();
    });
    connect(scales_, &QPushButton::clicked, this, &TfrmKPI::ScalesClick);
    connect(entry(AddKpi), &QAction::triggered, this, &TfrmKPI::AddClick);
    connect(entry(EditKpi), &QAction::triggered, this, &TfrmKPI::EditClick);
    connect(entry(DeleteKpi), &QAction::triggered, this, &TfrmKPI::DeleteClick);
    connect(entry(FilterKpi), &QAction::triggered, this, &TfrmKPI::FilterClick);
    connect(entry(ScalesKpi), &QAction::triggered, this, &TfrmKPI::ScalesClick);
    connect(entry(ChooseClass), &QAction::triggered, this, &TfrmKPI::ClassSelClick);
    connect(entry(ImportKpi), &QAction::triggered, this, &TfrmKPI::ImportClick);
    connect(entry(ExportKpi), &QAction::triggered, this, &TfrmKPI::ExportClick);

    // Both trees are filled up front, so switching tabs does not reload them.
    treeA_->loadTree();
    treeB_->loadTree();
    closeList();
    updateButtons();
}

ClassTreeView* TfrmKPI::activeTree() const {
    // Tab 1 is tree B, and any other index falls back to tree A.
    return tabs_->currentIndex() == 1 ? static_cast<ClassTreeView*>(treeB_)
                                      : static_cast<ClassTreeView*>(treeA_);
}

void TfrmKPI::closeList() {
    listNode_.reset();
    model_->clear();
    showCount();
}

void TfrmKPI::updateButtons() {
    // The list buttons are enabled only while the active tree's current item is a class.
    updateListButtons(activeTree()->currentClass().has_value());
}

void TfrmKPI::showCount() {
    if (!isListOpen()) {
        footer()->setText(tr("请选择分类后按“载 入”"));
        return;
    }
    const KpiFilter& f = model_->filter();
    footer()->setText(widgets::countWithFilter(
        tr("“%1”下共 %2 条指标").arg(listNode_->text).arg(model_->rowCount()), f.on, f.byName,
        f.name, f.publicOnly ? tr("公开指标") : tr("非公开指标")));
}

void TfrmKPI::LoadClick() {
    ClassTreeView* tree = activeTree();
    const auto node = tree->currentClass();
    if (!node) return;
    std::vector<Kpi> rows;
    {
        widgets::WaitCursor wait;
        // A failed load returns before listTree_ and listNode_ change, so the previous list stays
        // loaded.
        if (!widgets::guarded([&] {
                rows = LoadKPIList(db_, tree->kind(), node->id, app::Session::currentUserId(),
                                   app::Session::currentDataScope());
            }))
            return;
    }
    // The tree kind is stored alongside the node, because the node id alone does not say which
    // tree it belongs to.
    listTree_ = tree->kind();
    listNode_ = node;
    model_->clear();  // loading clears the filter
    model_->setRows(std::move(rows));
    selectRow(0);
    showCount();
    updateButtons();
}

void TfrmKPI::requery(qint64 keepId) {
    if (!listNode_) return;
    std::vector<Kpi> rows =
        LoadKPIList(db_, listTree_, listNode_->id, app::Session::currentUserId(),
                    app::Session::currentDataScope());
    model_->setRows(std::move(rows));
    const int row = model_->rowOf(keepId);
    // When keepId is not among the reloaded rows, the first row is selected.
    selectRow(row >= 0 ? row : 0);
    showCount();
}

void TfrmKPI::AddClick() {
    if (!isListOpen()) return;
    const auto node = activeTree()->currentNode();
    if (!node) return;
    if (node->isRoot()) {
        // The warning text is chosen by the tree the list was loaded from.
        widgets::ShowWarning(listTree_ == org::TreeKind::KpiClassB
                                 ? tr("新增失败,无法确定指标分类B!")
                                 : tr("新增失败,无法确定指标分类A!"));
        return;
    }
    TfrmKPIs dialog(
        db_, model_, currentRow(), true, listTree_, *listNode_, [this] { requery(0); }, this);
    dialog.exec();
    // The reload reselects the KPI the dialog last showed.
    requery(dialog.currentKpiId());
}

void TfrmKPI::EditClick() {
    if (!isListOpen()) return;
    if (model_->rowCount() == 0) {
        widgets::ShowWarning(tr("无可编辑信息!"));
        return;
    }
    TfrmKPIs dialog(
        db_, model_, std::max(0, currentRow()), false, listTree_, *listNode_,
        [this] { requery(0); }, this);
    dialog.exec();
    widgets::guarded([&] { requery(dialog.currentKpiId()); });
}

void TfrmKPI::DeleteClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    const Kpi* k = model_->rowAt(currentRow());
    if (!k) return;
    const qint64 id = k->id;
    if (!widgets::AskConfirm(tr("确实要删除当前指标吗？"))) return;
    const int row = currentRow();
    // The delete and the reload share one guarded call, so a failed delete skips the reload.
    widgets::guarded([&] {
        DeleteKPI(db_, id);
        requery(0);
    });
    // The selection keeps its position, clamped to the new last row.
    selectRow(std::min(row, model_->rowCount() - 1));
}

void TfrmKPI::FilterClick() {
    if (!isListOpen()) return;
    // Because the filter is dropped first, cancelling the dialog leaves the list unfiltered rather
    // than restoring the old filter.
    model_->setFilter({});  // opening the dialog drops the filter in force
    showCount();
    TfrmKPIFilter dialog(TfrmKPIFilter::Kind::Kpi, this);
    if (dialog.exec() == QDialog::Accepted) {
        const KpiFilterResult r =
            BuildKPIFilter(dialog.isOn(), dialog.isByName(), dialog.name(), dialog.flagOnly());
        // BuildKPIFilter may return no filter, for example when filtering is switched off. The
        // list then stays unfiltered.
        if (r.filter) model_->setFilter(*r.filter);
    }
    selectRow(0);
    showCount();
}

void TfrmKPI::ScalesClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    TfrmCC dialog(db_, model_, std::max(0, currentRow()), this);
    dialog.exec();
    selectRow(dialog.currentRow());
}

void TfrmKPI::ClassSelClick() {
    if (!isListOpen()) return;
    const Kpi* k = model_->rowAt(currentRow());
    if (!k) return;
    const qint64 id = k->id;
    TfrmKPIClassSel dialog(db_, id, this);
    // The list is reloaded only when the dialog accepted a class, and the reload reselects the
    // same KPI by id.
    if (dialog.exec() == QDialog::Accepted) widgets::guarded([&] { requery(id); });
}

void TfrmKPI::ImportClick() {
    ClassTreeView* tree = activeTree();
    const auto node = tree->currentNode();
    if (!node) return;
    // The root is not a class that imported KPIs can be placed under.
    if (node->isRoot()) {
        widgets::ShowWarning(tree->kind() == org::TreeKind::KpiClassB
                                 ? tr("导入失败,无法确定指标分类B!")
                                 : tr("导入失败,无法确定指标分类A!"));
        return;
    }
    const QString path = widgets::Prompter::current().openFileName(
        tr("导入指标"), QDir::homePath(), exchange::SheetReader::fileDialogFilter());
    if (path.isEmpty()) return;
    // A backup is taken first, and if it does not succeed the import does not start.
    if (!widgets::BackupBefore(db_, setup::backups::Trigger::Import)) return;
    QProgressDialog progress(tr("正在导入指标…"), tr("取 消"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only if the import runs longer than half a second.
    progress.setMinimumDuration(500);
    exchange::KpiImportResult out;
    {
        widgets::WaitCursor wait;
        // The same callback serves both stages. max(total, 1) keeps the range non-zero, so with
        // total 0 the range is 0..1 and done is clamped to 1. Returning false after Cancel asks
        // the importer to stop.
        const auto feed = [&](int done, int total) {
            progress.setMaximum(std::max(total, 1));
            progress.setValue(std::min(done, std::max(total, 1)));
            return !progress.wasCanceled();
        };
        // Reading the file shows progress too. The importer becomes the KPIs' creator, so a
        // data scope limited to one's own KPIs shows them.
        out = exchange::ImportKPIs(db_, path, tree->kind(), *node, app::Session::currentUserId(),
                                   feed, feed);
    }
    progress.reset();
    // A file that could not be opened is shown as a warning, and a failure after opening is shown
    // as an error. A failure with an empty message shows nothing.
    if (!out.ok && !out.message.isEmpty()) {
        if (!out.opened)
            widgets::ShowWarning(out.message);
        else
            widgets::ShowError(out.message);
    }
    if (out.ok) exchange::ImportReportDialog::showFor(this, out.report);
    // Imported KPIs may belong to the loaded class, so an open list is reloaded.
    if (isListOpen()) widgets::guarded([&] { requery(0); });
}

void TfrmKPI::ExportClick() {
    if (!isListOpen() || model_->rowCount() == 0) return;
    const QString className = listNode_->text;
    const QString defaultPath = QDir::home().filePath(
        exchange::SheetBuilder::fitSheetName(className) + QStringLiteral(".xlsx"));
    const QString path = widgets::Prompter::current().saveFileName(tr("导出指标"), defaultPath,
                                                                   tr("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty()) return;
    exchange::SaveOutcome out;
    {
        widgets::WaitCursor wait;
        if (!widgets::guarded(
                [&] { out = exchange::ExportKPIs(db_, model_->shownRows(), className, path); }))
            return;
    }
    if (!out.ok()) {
        widgets::ShowError(out.message());
        return;
    }
    // A notice does not mean failure: it is shown as a warning before the saved file is reported.
    if (!out.notice().isEmpty()) widgets::ShowWarning(out.notice());
    widgets::ShowSavedFile(path);
}

}  // namespace zelta::resources
