/*
 * A dialog for editing data dictionaries: the left list holds what listDictionaries returns, and
 * the right grid holds the entries of the chosen one. Only one grid row is edited at a time.
 * editRow_ marks that row (-1 when none) and editIsNew_ says whether it was added, while
 * updateButtons derives every button's state from editRow_ and table_. Programmatic grid changes
 * set filling_, so GridItemChanged does not take them for user edits. A row is saved by the Save
 * button or when the cursor leaves it. entries_ keeps the stored id and text of each saved row,
 * index-aligned with the grid, so Cancel can restore text and Delete and Update know the id.
 */
#include "org/ui/TfrmDDMag.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::org {

namespace {
// Data roles on list items: the dictionary's table code and whether it may be opened.
enum ItemRole { CodeRole = Qt::UserRole, UsableRole };
}

TfrmDDMag::TfrmDDMag(db::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TfrmDDMag"));
    setWindowTitle(tr("数据字典管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(560, 440);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("DDList"));
    list_->setHeaderLabels({tr("字典名称")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    grid_ = new QTableWidget(0, 1, this);
    grid_->setObjectName(QStringLiteral("DDGrid"));
    grid_->setHorizontalHeaderLabels({tr("字典内容")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a row open the cell editor at once.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);

    add_ = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), tr("新 增"), this);
    add_->setObjectName(QStringLiteral("AddCmd"));
    delete_ = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), tr("删 除"), this);
    delete_->setObjectName(QStringLiteral("DelCmd"));
    save_ = new QPushButton(tr("保 存"), this);
    save_->setObjectName(QStringLiteral("SaveCmd"));
    cancel_ = new QPushButton(tr("取 消"), this);
    cancel_->setObjectName(QStringLiteral("CancelCmd"));
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setObjectName(QStringLiteral("OutCmd"));

    auto* right = new QWidget(this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add_, delete_, save_, cancel_, exit_}) {
        // Kept off auto-default so none of them becomes the default button that Enter would press.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid_, 1);
    rightLayout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(list_);
    split->addWidget(right);
    split->setSizes({170, 390});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(list_, &QTreeWidget::currentItemChanged, this, &TfrmDDMag::ListChange);
    connect(grid_, &QTableWidget::itemChanged, this, &TfrmDDMag::GridItemChanged);
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { GridRowChanged(row, previousRow); });
    connect(add_, &QPushButton::clicked, this, &TfrmDDMag::AddCmdClick);
    connect(delete_, &QPushButton::clicked, this, &TfrmDDMag::DelCmdClick);
    connect(save_, &QPushButton::clicked, this, &TfrmDDMag::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmDDMag::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmDDMag::reject);

    widgets::ImeSwitcher::stamp(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    std::vector<DictionaryInfo> dictionaries;
    widgets::guarded([&] { dictionaries = listDictionaries(db_); });
    for (const DictionaryInfo& d : dictionaries) {
        auto* item = new QTreeWidgetItem(list_, {d.tableName});
        item->setIcon(0, icon);
        item->setData(0, CodeRole, d.tableCode);
        item->setData(0, UsableRole, d.usable);
        // Unusable entries stay in the list, greyed with an explanatory tooltip; ListChange
        // refuses to open them.
        if (!d.usable) {
            item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
            item->setToolTip(0, notADictionaryMessage(d.tableCode));
        }
    }
    // No table is open yet, so Add, Delete, Save, Cancel and the grid all start disabled.
    updateButtons();
}

void TfrmDDMag::selectDictionary(int index) {
    if (QTreeWidgetItem* item = list_->topLevelItem(index)) list_->setCurrentItem(item);
}

void TfrmDDMag::ListChange(QTreeWidgetItem* item) {
    // Another dictionary drops whatever was being edited here.
    editRow_ = -1;
    // table_ is cleared before reading, so after an unusable dictionary or a failed read the grid
    // stays empty and disabled.
    table_.clear();
    fill({});
    if (item) {
        const QString code = item->data(0, CodeRole).toString();
        if (!item->data(0, UsableRole).toBool()) {
            widgets::ShowWarning(notADictionaryMessage(code));
        } else {
            DictionaryEntries read;
            widgets::guarded([&] { read = readDictionary(db_, code); });
            if (!read.outcome) {
                widgets::ShowError(read.outcome.message);
            } else {
                // table_ is set only after a successful read; every editing action checks it for
                // emptiness.
                table_ = code;
                fill(read.entries);
            }
        }
    }
    updateButtons();
}

void TfrmDDMag::fill(const std::vector<DictionaryEntry>& entries) {
    // With filling_ set, creating the items does not count as a user edit in GridItemChanged.
    filling_ = true;
    entries_ = entries;
    // Going to zero rows first discards every old item before the new count is set.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(entries.size()));
    for (int r = 0; r < static_cast<int>(entries.size()); ++r)
        grid_->setItem(r, 0, new QTableWidgetItem(entries[r].text));
    filling_ = false;
}

void TfrmDDMag::setEditing(int row, bool isNew) {
    editRow_ = row;
    editIsNew_ = isNew;
    updateButtons();
}

void TfrmDDMag::updateButtons() {
    const bool open = !table_.isEmpty();
    // Example: a dictionary is open and row 2 is being edited, so Add and Delete are off and Save
    // and Cancel are on; Delete also needs at least one row.
    const bool editing = editRow_ >= 0;
    add_->setEnabled(open && !editing);
    delete_->setEnabled(open && !editing && grid_->rowCount() > 0);
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    grid_->setEnabled(open);
}

void TfrmDDMag::GridItemChanged(QTableWidgetItem* item) {
    // Only the first user change starts an edit; changes made while an edit is open are ignored
    // here.
    if (filling_ || table_.isEmpty() || editRow_ >= 0) return;
    setEditing(item->row(), false);
}

void TfrmDDMag::GridRowChanged(int row, int previousRow) {
    // Leaving the row being edited writes it, as a data grid does; if that fails the
    // cursor goes back to it.
    if (editRow_ < 0 || previousRow != editRow_ || row == editRow_) return;
    const int editing = editRow_;
    SaveCmdClick();
    // SaveCmdClick leaves editRow_ set when the text is empty or the database call fails.
    if (editRow_ >= 0) {
        // Signals are blocked so that moving back does not enter this handler again.
        QSignalBlocker block(grid_);
        grid_->setCurrentCell(editing, 0);
    }
}

void TfrmDDMag::AddCmdClick() {
    if (table_.isEmpty() || editRow_ >= 0) return;
    // The blank item is placed with filling_ set, so GridItemChanged does not start a non-new edit
    // before setEditing marks the row as new.
    filling_ = true;
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    grid_->setItem(row, 0, new QTableWidgetItem);
    filling_ = false;
    setEditing(row, true);
    // setEditing runs first, so the currentCellChanged raised here sees row == editRow_ and saves
    // nothing.
    grid_->setCurrentCell(row, 0);
    grid_->editItem(grid_->item(row, 0));
}

void TfrmDDMag::DelCmdClick() {
    const int row = grid_->currentRow();
    // Delete does nothing while an edit is open, and for a row that has no saved entry.
    if (table_.isEmpty() || editRow_ >= 0 || row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    // The database row is deleted first; entries_ and the grid change only after that succeeds,
    // which keeps them aligned.
    if (const db::Outcome out = deleteDictionaryEntry(db_, table_, entries_[row].id); !out) {
        widgets::ShowError(out.message);
        return;
    }
    entries_.erase(entries_.begin() + row);
    filling_ = true;
    grid_->removeRow(row);
    filling_ = false;
    updateButtons();
}

void TfrmDDMag::SaveCmdClick() {
    if (editRow_ < 0) return;
    // Commit what is still open in the cell editor.
    if (QWidget* editor = grid_->indexWidget(grid_->model()->index(editRow_, 0))) {
        // Pushes the open editor's text into the item and closes the editor; the itemChanged this
        // raises is ignored because editRow_ is set.
        emit grid_->itemDelegate()->commitData(editor);
        emit grid_->itemDelegate()->closeEditor(editor);
    }
    const QTableWidgetItem* item = grid_->item(editRow_, 0);
    // The text is trimmed; an empty result keeps the row in edit and shows a warning.
    const QString text = item ? item->text().trimmed() : QString();
    if (text.isEmpty()) {
        widgets::ShowWarning(tr("字典内容不能为空!"));
        return;
    }
    if (editIsNew_) {
        qint64 id = 0;
        if (const db::Outcome out = addDictionaryEntry(db_, table_, text, &id); !out) {
            widgets::ShowError(out.message);
            return;
        }
        // A new row is always the last grid row, since AddCmdClick appends it, so push_back keeps
        // entries_ aligned.
        entries_.push_back({id, text});
    } else {
        if (const db::Outcome out = updateDictionaryEntry(db_, table_, entries_[editRow_].id, text);
            !out) {
            widgets::ShowError(out.message);
            return;
        }
        entries_[editRow_].text = text;
    }
    filling_ = true;
    // The trimmed text is written back under filling_, so the cell shows exactly what was stored.
    grid_->item(editRow_, 0)->setText(text);
    filling_ = false;
    setEditing(-1, false);
}

void TfrmDDMag::CancelCmdClick() {
    if (editRow_ < 0) return;
    const int row = editRow_;
    const bool isNew = editIsNew_;
    // The edit ends first; filling_ then keeps the row removal or text reset below from starting a
    // new edit.
    setEditing(-1, false);
    filling_ = true;
    // A new row has no entry in entries_, so it is removed rather than restored.
    if (isNew)
        grid_->removeRow(row);
    else
        grid_->item(row, 0)->setText(entries_[row].text);
    filling_ = false;
    // Run again because removing a new row changes the row count that Delete depends on.
    updateButtons();
}

void TfrmDDMag::reject() {
    // With an edit open, exiting asks first; declining keeps the dialog open, and agreeing
    // discards the edit.
    if (editRow_ >= 0) {
        if (!widgets::AskDiscardEdits(tr("您改动的数据还未提交,确定退出吗?"))) return;
        CancelCmdClick();
    }
    QDialog::reject();
}

}  // namespace zelta::org
