/*
 * Edits the scale descriptions of one item at a time, stepping through items_ with the base
 * dialog's navigation, which calls moveTo. reload reads the item's rows into scales_ and refills
 * the grid with filling_ set, so itemChanged ignores the filling. A user edit in the name column
 * marks its row in editing_, which enables saving and cancelling and blocks adding. SaveClick
 * writes that one row and reloads, DeleteClick writes at once, and reject asks through
 * MayLeaveUnsavedWork before closing over an unsaved edit.
 */
#include "appraisal/ui/TfrmEDC.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/DoubleClickFilter.h"
#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmShowMemo.h"

namespace zelta::appraisal {

TfrmEDC::TfrmEDC(db::Database& db, std::vector<DesignItem> items, int row, QWidget* parent)
    : RecordEditorDialog(tr("指标"), tr("添加标度"), tr("删除标度"), parent),
      db_(db),
      items_(std::move(items)) {
    setWindowTitle(tr("考核指标达标标度"));
    item_ = new QLineEdit(this);
    item_->setReadOnly(true);
    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setHorizontalHeaderLabels({tr("描述内容"), tr("标度值")});
    // The value column stays hidden: exp is only carried along, and each added row starts it at
    // "0".
    grid_->setColumnHidden(ColExp, true);
    grid_->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(true);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // With auto-default off, pressing Enter in a cell editor does not press one of these buttons.
    for (QPushButton* b : {save_, cancel_, exit_}) b->setAutoDefault(false);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("指标名称"), this));
    header->addWidget(item_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(grid_, 1);
    layout->addLayout(newButtonRow());
    resize(620, 420);

    connect(add_, &QPushButton::clicked, this, &TfrmEDC::AddClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmEDC::DeleteClick);
    connect(save_, &QPushButton::clicked, this, &TfrmEDC::SaveClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmEDC::CancelClick);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // Rows that reload or AddClick fill are skipped, and only the description column is copied
        // into scales_.
        if (filling_ || it->column() != ColName) return;
        scales_[static_cast<size_t>(it->row())].name = it->text();
        setEditing(it->row());
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        if (r < 0 || r >= static_cast<int>(scales_.size())) return;
        widgets::ShowMemoField(
            scales_[static_cast<size_t>(r)].name, false, tr("描述内容"),
            [this, r](const QString& text) {
                // setText goes through itemChanged, which copies the text into scales_ and sets
                // editing_ before the save.
                grid_->item(r, ColName)->setText(text);  // marks the row edited
                SaveClick();
                // The memo reports success only when the save left no edit pending.
                return !isEditing();
            },
            this);
    });
    widgets::DoubleClickFilter::install(item_, [this] {
        // With no items, row_ stays 0 and this check keeps the lookup in range.
        if (row_ < static_cast<int>(items_.size()))
            widgets::ShowMemoField(items_[static_cast<size_t>(row_)].content, true, tr("指标名称"),
                                   {}, this);
    });
    widgets::ImeSwitcher::stamp(this);
    // A negative start row becomes 0; with no items moveTo returns at once and the grid stays
    // empty.
    moveTo(std::max(0, row));
    updateButtons();
}

void TfrmEDC::moveTo(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    // Moving to another item posts the description being edited, as leaving a row does.
    if (isEditing() && row != row_) {
        SaveClick();
        // A failed save leaves the edit pending, so the dialog stays on the current item.
        if (isEditing()) return;
    }
    row_ = row;
    item_->setText(items_[static_cast<size_t>(row_)].content);
    item_->setCursorPosition(0);
    reload();
}

void TfrmEDC::reload() {
    scales_.clear();
    // If the read fails under guarded, scales_ stays empty and the grid is cleared.
    if (row_ < static_cast<int>(items_.size()))
        widgets::guarded(
            [&] { scales_ = ListItemScaleRows(db_, items_[static_cast<size_t>(row_)].id); });
    filling_ = true;
    grid_->setRowCount(static_cast<int>(scales_.size()));
    for (int r = 0; r < static_cast<int>(scales_.size()); ++r) {
        grid_->setItem(r, ColName, new QTableWidgetItem(scales_[static_cast<size_t>(r)].name));
        grid_->setItem(r, ColExp,
                       new QTableWidgetItem(QString::number(scales_[static_cast<size_t>(r)].exp)));
    }
    filling_ = false;
    // Reloading drops any pending edit, which is how CancelClick discards one.
    editing_ = -1;
    updateButtons();
}

void TfrmEDC::setEditing(int row) {
    editing_ = row;
    updateButtons();
}

void TfrmEDC::updateButtons() {
    const int n = static_cast<int>(items_.size());
    // With 3 items and row_ at 2, first and prior are on while next and last are off; with no
    // items all four are off.
    first_->setEnabled(row_ > 0);
    prior_->setEnabled(row_ > 0);
    next_->setEnabled(row_ < n - 1);
    last_->setEnabled(row_ < n - 1);
    add_->setEnabled(n > 0 && !isEditing());
    // Delete stays usable during an edit; DeleteClick shifts editing_ to keep it on the same row.
    delete_->setEnabled(!scales_.empty());
    save_->setEnabled(isEditing());
    cancel_->setEnabled(isEditing());
}

void TfrmEDC::AddClick() {
    if (items_.empty() || isEditing()) return;
    // The new row is only in memory until SaveClick writes it.
    scales_.push_back({});
    const int r = static_cast<int>(scales_.size()) - 1;
    filling_ = true;
    grid_->setRowCount(r + 1);
    grid_->setItem(r, ColName, new QTableWidgetItem);
    grid_->setItem(r, ColExp, new QTableWidgetItem(QStringLiteral("0")));
    filling_ = false;
    setEditing(r);
    grid_->setCurrentCell(r, ColName);
    grid_->editItem(grid_->item(r, ColName));
}

void TfrmEDC::DeleteClick() {
    const int r = grid_->currentRow();
    if (r < 0 || r >= static_cast<int>(scales_.size())) return;
    const qint64 id = scales_[static_cast<size_t>(r)].id;
    // A row whose id is 0 is only dropped from the grid; a failed database delete keeps the row.
    if (id != 0 && !widgets::guarded([&] { DeleteItemScale(db_, id); })) return;
    // Only that row goes: an edit waiting on another row stays as typed.
    scales_.erase(scales_.begin() + r);
    filling_ = true;
    grid_->removeRow(r);
    filling_ = false;
    // Example: editing row 3 and deleting row 1 moves the edit to row 2, while deleting the edited
    // row itself drops the edit.
    if (editing_ == r)
        editing_ = -1;
    else if (editing_ > r)
        --editing_;
    updateButtons();
    // Deleting the last of 5 rows (r = 4) moves the cursor to row 3, now the last.
    if (!scales_.empty()) grid_->setCurrentCell(std::min(r, grid_->rowCount() - 1), ColName);
}

void TfrmEDC::SaveClick() {
    if (!isEditing()) return;
    // An edit still open in the grid counts.
    if (QWidget* editor = grid_->indexWidget(grid_->currentIndex())) editor->clearFocus();
    grid_->setCurrentItem(nullptr);
    ItemScale& s = scales_[static_cast<size_t>(editing_)];
    // On failure the edit stays pending and the grid is not reloaded.
    if (!widgets::guarded([&] { SaveItemScale(db_, items_[static_cast<size_t>(row_)].id, s); }))
        return;
    // reload resets editing_, so the row index is kept first to put the cursor back on the saved
    // row.
    const int keep = editing_;
    reload();
    grid_->setCurrentCell(keep, ColName);
}

void TfrmEDC::CancelClick() {
    if (!isEditing()) return;
    reload();
}

void TfrmEDC::reject() {
    // The save choice counts as done only if no edit is left pending afterwards; the other choice
    // discards the edit through CancelClick.
    if (isEditing() && !widgets::MayLeaveUnsavedWork(
                           [this] {
                               SaveClick();
                               return !isEditing();
                           },
                           [this] { CancelClick(); }))
        return;
    QDialog::reject();
}

}  // namespace zelta::appraisal
