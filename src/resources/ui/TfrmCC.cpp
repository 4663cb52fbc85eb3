/*
 * Implements the scale editor for KPIs. It walks the rows of the KPI list model and loads the
 * scales of the KPI on the current row from the database into a ScaleModel. There they are edited
 * and saved together in one transaction. The model's dirtyChanged signal enables save and cancel.
 * Before moving away or closing, unsaved edits are confirmed through leaveEdits.
 */
#include "resources/ui/TfrmCC.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "db/Transaction.h"
#include "resources/KpiLibrary.h"
#include "resources/ui/KpiListModel.h"
#include "resources/ui/ScaleModel.h"
#include "widgets/DetailFields.h"
#include "widgets/DoubleClickFilter.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::resources {

TfrmCC::TfrmCC(db::Database& db, KpiListModel* list, int row, QWidget* parent)
    : RecordEditorDialog(tr("指标"), tr("添加标度"), tr("删除标度"), parent),
      db_(db),
      list_(list),
      model_(new ScaleModel(this)) {
    setWindowTitle(tr("考核指标达标标度"));
    kpiName_ = new QLineEdit(this);
    widgets::showReadOnly(kpiName_);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    // Only the description column is shown; the scale value column stays hidden.
    grid_->setColumnHidden(ScaleModel::ColExp, true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::SelectedClicked);
    grid_->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("指标名称"), this));
    top->addWidget(kpiName_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(newButtonRow());
    resize(560, 400);

    // Save and cancel follow whether any scale is still unwritten.
    connect(model_, &ScaleModel::dirtyChanged, this, [this](bool dirty) {
        save_->setEnabled(dirty);
        cancel_->setEnabled(dirty);
    });
    connect(add_, &QPushButton::clicked, this, &TfrmCC::AddClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmCC::DeleteClick);
    connect(save_, &QPushButton::clicked, this, &TfrmCC::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmCC::CancelCmdClick);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QModelIndex at = model_->index(index.row(), ScaleModel::ColName);
        widgets::ShowMemoField(
            at.data().toString(), false, tr("描述内容"),
            [this, at](const QString& text) {
                // Writing back through setData marks the row dirty just as typing would.
                model_->setData(at, text, Qt::EditRole);
                return true;
            },
            this);
    });
    widgets::DoubleClickFilter::install(kpiName_, [this] {
        // The name is shown read-only, so no write-back callback is passed.
        widgets::ShowMemoField(kpiName_->text(), true, tr("指标名称"), {}, this);
    });
    widgets::ImeSwitcher::stamp(this);
    save_->setEnabled(false);
    cancel_->setEnabled(false);
    // row_ starts at -1, so this first move loads without asking about edits.
    moveTo(row);
}

int TfrmCC::recordCount() const {
    return list_->rowCount();
}

bool TfrmCC::leaveEdits() {
    if (!model_->isDirty()) return true;
    return widgets::AskDiscardEdits(tr("您改动的数据还未提交,确定退出吗?"));
}

void TfrmCC::moveTo(int row) {
    // Moving to the row already shown does nothing unless there are edits; with edits it reloads
    // the row after confirming.
    if (row < 0 || row >= list_->rowCount() || (row == row_ && !model_->isDirty())) return;
    if (row_ >= 0 && !leaveEdits()) return;
    row_ = row;
    LoadScales();
}

void TfrmCC::LoadScales() {
    const Kpi* k = list_->rowAt(row_);
    if (!k) return;
    kpiName_->setText(k->name);
    kpiName_->setCursorPosition(0);
    // setRows also clears the dirty set, so a fresh load is never dirty.
    widgets::guarded([&] { model_->setRows(resources::LoadScales(db_, k->id)); });
}

void TfrmCC::AddClick() {
    const Kpi* k = list_->rowAt(row_);
    if (!k) return;
    // The new scale gets the current KPI's id, and its name cell opens for typing.
    const int r = model_->appendEmpty(k->id);
    const QModelIndex at = model_->index(r, ScaleModel::ColName);
    grid_->setCurrentIndex(at);
    grid_->edit(at);
}

void TfrmCC::DeleteClick() {
    const QModelIndex at = grid_->currentIndex();
    if (!at.isValid()) return;
    // The scale is copied before removal because removeAt erases it from the model.
    const Scale s = model_->rows()[static_cast<size_t>(at.row())];
    // A scale already in the database (id nonzero) is deleted from it at once, and kept in the
    // list if that fails. An unsaved scale is only dropped from the list.
    if (s.id != 0 && !widgets::guarded([&] { DeleteScale(db_, s.id); })) return;
    model_->removeAt(at.row());
}

void TfrmCC::SaveCmdClick() {
    grid_->setCurrentIndex(grid_->currentIndex());  // ends an edit in progress
    if (QWidget* editor = grid_->indexWidget(grid_->currentIndex())) editor->clearFocus();
    // The ids are kept because saving can assign ids to new scales, and they must be put back if
    // the transaction fails.
    std::vector<Scale*> rows = model_->dirtyRows();
    std::vector<qint64> ids;
    for (const Scale* s : rows) ids.push_back(s->id);
    const bool saved = widgets::guarded([&] {
        db::inTransaction(db_, [&] {
            for (Scale* s : rows) SaveScale(db_, *s);
        });
    });
    if (saved) {
        // After a commit every row is clean, so save and cancel become disabled.
        model_->markClean();
    } else {
        // Rolled back: rows inserted before the failure are new again.
        for (size_t i = 0; i < rows.size(); ++i) rows[i]->id = ids[i];
    }
}

void TfrmCC::CancelCmdClick() {
    // Reloading from the database drops every unsaved change.
    LoadScales();
}

void TfrmCC::reject() {
    if (!leaveEdits()) return;
    QDialog::reject();
}

}  // namespace zelta::resources
