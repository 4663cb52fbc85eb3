/*
 * Edits the performance notes of one etId. notes_ is the in-memory copy: reload fetches it and
 * fillGrid rebuilds the grid from it. Only the time column is edited in the grid. The info and
 * memo cells open detail windows whose save callbacks write to the database straight away.
 * editingRow_ marks the one row with unsaved changes, and it decides which buttons are enabled and
 * whether leaving asks first. filling_ keeps the itemChanged handler out while the code itself
 * writes cells.
 */
#include "widgets/TfrmPerNote.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/Guarded.h"
#include "widgets/Prompter.h"
#include "widgets/TfrmShowMemo.h"
#include "widgets/TfrmShowPerInfo.h"

namespace zelta::widgets {

namespace {

// A long text in a grid cell: its first line and the mark of the button that shows it all.
QString cellCaption(const QString& text) {
    // For "a\nb" this gives "a  …"; for an empty text it gives the mark "…" alone.
    return text.isEmpty() ? QStringLiteral("…")
                          : text.section(QLatin1Char('\n'), 0, 0) + QStringLiteral("  …");
}

}  // namespace

TfrmPerNote::TfrmPerNote(db::Database& db, qint64 etId, qint64 userId, bool readOnly,
                         bool noConfirm, QWidget* parent)
    : QDialog(parent),
      db_(db),
      etId_(etId),
      userId_(userId),
      readOnly_(readOnly),
      noConfirm_(noConfirm) {
    setWindowTitle(tr("绩效信息跟踪"));
    heading_ = new QLabel(tr("绩效信息（跟踪记录）"), this);
    heading_->setStyleSheet(
        QStringLiteral("color: white; background: #3a6ea5; padding: 4px; font-weight: bold"));
    grid_ = new QTableWidget(0, ColumnCount, this);
    grid_->setHorizontalHeaderLabels({tr("时间"), tr("绩效信息"), tr("是否被确认"), tr("备注")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(ColTime, 110);
    grid_->setColumnWidth(ColChecked, 90);
    grid_->horizontalHeader()->setSectionResizeMode(ColInfo, QHeaderView::Stretch);
    grid_->horizontalHeader()->setSectionResizeMode(ColMemo, QHeaderView::Stretch);
    // The read-only setting only governs the triggers here; fillGrid also locks the time of
    // confirmed notes and always locks the other three columns.
    grid_->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
    add_ = new QPushButton(tr("新 增"), this);
    delete_ = new QPushButton(tr("删 除"), this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    quit_ = new QPushButton(tr("退 出"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {add_, delete_, save_, cancel_, quit_}) {
        // No button becomes the default on focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // In read-only mode "退 出" is the only button left visible.
    for (QPushButton* b : {add_, delete_, save_, cancel_}) b->setVisible(!readOnly);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(add_, &QPushButton::clicked, this, &TfrmPerNote::AddNote);
    connect(delete_, &QPushButton::clicked, this, &TfrmPerNote::DeleteNote);
    connect(save_, &QPushButton::clicked, this, &TfrmPerNote::SaveNote);
    connect(cancel_, &QPushButton::clicked, this, &TfrmPerNote::CancelNote);
    connect(quit_, &QPushButton::clicked, this, &TfrmPerNote::reject);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Without the filling_ guard, each setItem in fillGrid would mark its row as being edited.
        if (filling_ || item->column() != ColTime) return;
        editingRow_ = item->row();
        // The grid row indexes notes_ directly, which relies on fillGrid keeping the row count
        // equal to notes_.size().
        notes_[static_cast<size_t>(item->row())].time = item->text();
        updateButtons();
    });
    connect(grid_, &QTableWidget::cellClicked, this, [this](int, int column) {
        // A single click is enough to open the info or memo window of the clicked row.
        if (column == ColInfo) InfoClick();
        if (column == ColMemo) MemoClick();
    });
    reload();
}

void TfrmPerNote::reload() {
    // Any unsaved row is given up, whether it was added or edited.
    editingRow_ = -1;
    guarded([&] { notes_ = appraisal::ListPerformanceNotes(db_, etId_); });
    // The grid is rebuilt even when the guarded load did not succeed.
    fillGrid();
}

void TfrmPerNote::fillGrid() {
    filling_ = true;
    grid_->setRowCount(static_cast<int>(notes_.size()));
    for (int r = 0; r < static_cast<int>(notes_.size()); ++r) {
        const appraisal::PerNoteRow& n = notes_[static_cast<size_t>(r)];
        auto* time = new QTableWidgetItem(n.time);
        // A confirmed note's time cannot be edited, even when the window is not read-only.
        if (readOnly_ || n.checked) time->setFlags(time->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, ColTime, time);
        const auto button = [](const QString& text) {
            auto* i = new QTableWidgetItem(cellCaption(text));
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
            i->setToolTip(text);
            return i;
        };
        grid_->setItem(r, ColInfo, button(n.info));
        auto* checked = new QTableWidgetItem(n.checked ? tr("已确认") : tr("未确认"));
        checked->setFlags(checked->flags() & ~Qt::ItemIsEditable);
        checked->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(r, ColChecked, checked);
        grid_->setItem(r, ColMemo, button(n.memo));
    }
    filling_ = false;
    // The first row is selected only when there is no valid current row, so a refill keeps the
    // user's place.
    if (!notes_.empty() && currentRow() < 0) grid_->setCurrentCell(0, ColTime);
    updateButtons();
}

void TfrmPerNote::updateButtons() {
    // Add and Delete are offered only when no row is being edited, and Save and Cancel only while
    // one is.
    const bool editing = isEditing();
    add_->setEnabled(!editing);
    delete_->setEnabled(!editing && !notes_.empty());
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
}

int TfrmPerNote::currentRow() const {
    const int r = grid_->currentRow();
    // A grid row outside notes_ becomes -1, so callers need only the one check.
    return r >= 0 && r < static_cast<int>(notes_.size()) ? r : -1;
}

appraisal::PerNoteRow& TfrmPerNote::currentNote() {
    // The caller must first make sure currentRow() is not negative.
    return notes_[static_cast<size_t>(currentRow())];
}

void TfrmPerNote::AddNote() {
    if (readOnly_ || isEditing()) return;
    appraisal::PerNoteRow n;
    n.etId = etId_;
    // The new note exists only in memory until "保 存".
    notes_.push_back(n);
    fillGrid();
    // Set after fillGrid, so the refill's updateButtons still sees the old state; the call below
    // then corrects the buttons.
    editingRow_ = static_cast<int>(notes_.size()) - 1;
    grid_->setCurrentCell(editingRow_, ColTime);
    updateButtons();
}

void TfrmPerNote::DeleteNote() {
    if (readOnly_ || currentRow() < 0) return;
    // Copied because the reload below replaces notes_.
    const appraisal::PerNoteRow n = currentNote();
    if (n.checked) {
        ShowWarning(tr("该信息已经过确认,不能删除!"));
        return;
    }
    if (!AskConfirm(tr("确实要删除当前信息吗?"))) return;
    // A note that was never stored is only dropped, by the reload.
    if (n.pnId > 0) {
        db::Outcome o;
        if (!guarded([&] { o = appraisal::DeletePerformanceNote(db_, n.pnId, userId_); })) return;
        // After a failed delete the warning is shown and the list is still reloaded.
        if (!o) ShowWarning(o.message);
    }
    reload();
}

void TfrmPerNote::SaveNote() {
    if (!isEditing()) return;
    // editingRow_ is set by AddNote, by a time edit in the grid or by a memo on a new note.
    const appraisal::PerNoteRow n = notes_[static_cast<size_t>(editingRow_)];
    if (n.checked) {
        ShowWarning(tr("该信息已审核,不能修改!"));
        // Reloading throws away the edit of a note that was already approved.
        reload();
        return;
    }
    appraisal::NoteOutcome o;
    if (!guarded([&] { o = appraisal::SavePerformanceNote(db_, etId_, userId_, n); })) return;
    if (!o) {
        ShowWarning(o.message);
        // On failure the row stays in editing, so the user can correct it or cancel.
        return;
    }
    reload();
}

void TfrmPerNote::CancelNote() {
    reload();
}

void TfrmPerNote::InfoClick() {
    if (currentRow() < 0) return;
    const int row = currentRow();
    const appraisal::PerNoteRow note = notes_[static_cast<size_t>(row)];
    bool written = false;
    // Saving in the detail window writes the note (with a time edited in the grid).
    auto save = [this, row, &written](const QString& info) {
        // Reads notes_ at save time instead of the copy, so the latest typed time and any memo set
        // meanwhile are saved with it.
        appraisal::PerNoteRow n = notes_[static_cast<size_t>(row)];
        n.info = info;
        appraisal::NoteOutcome o;
        if (!guarded([&] { o = appraisal::SavePerformanceNote(db_, etId_, userId_, n); }))
            return false;
        if (!o) {
            ShowWarning(o.message);
            return false;
        }
        // Storing the returned id turns a new note into a stored one, so later saves and MemoClick
        // treat it as existing.
        notes_[static_cast<size_t>(row)].pnId = o.id;
        notes_[static_cast<size_t>(row)].info = info;
        written = true;
        if (editingRow_ == row) editingRow_ = -1;  // its time went with it
        return true;
    };
    auto confirm = [this, row, &written, pnId = note.pnId] {
        db::Outcome o;
        if (!guarded([&] { o = appraisal::ConfirmPerformanceNote(db_, pnId, userId_); }))
            return false;
        if (!o) ShowWarning(o.message);
        if (o) {
            notes_[static_cast<size_t>(row)].checked = true;
            written = true;
        }
        // True only when the confirmation succeeded, which tells the detail window the outcome.
        return o.ok;
    };
    TfrmShowPerInfo info(note, readOnly_, tr("绩效信息（明细）"), noConfirm_, save, confirm, this);
    info.exec();
    // Only what the detail window wrote is shown anew: a note being added or a time being
    // edited in the grid stays as typed, waiting for "保 存".
    if (!written) return;
    // fillGrid leaves editingRow_ alone, so another row that is still unsaved stays in editing.
    fillGrid();
    // The row is checked against the grid before it is selected again.
    if (row < grid_->rowCount()) grid_->setCurrentCell(row, ColInfo);
}

void TfrmPerNote::MemoClick() {
    if (currentRow() < 0) return;
    const int row = currentRow();
    const appraisal::PerNoteRow note = notes_[static_cast<size_t>(row)];
    auto save = [this, row, note](const QString& memo) {
        if (note.pnId == 0) {  // a new note takes its remark with it when saved
            notes_[static_cast<size_t>(row)].memo = memo;
            // Marks the new note as edited, so "保 存" is offered and the memo is stored with it.
            editingRow_ = row;
            updateButtons();
            return true;
        }
        db::Outcome o;
        if (!guarded(
                [&] { o = appraisal::SavePerformanceNoteRemark(db_, note.pnId, userId_, memo); }))
            return false;
        if (!o) ShowWarning(o.message);
        if (o) notes_[static_cast<size_t>(row)].memo = memo;
        return o.ok;
    };
    // When remarkReadOnly() holds, no save function is passed.
    ShowMemoField(
        note.memo, remarkReadOnly(), tr("绩效信息（备注）"),
        remarkReadOnly() ? TfrmShowMemo::SaveFunction{} : TfrmShowMemo::SaveFunction(save), this);
    // setText emits itemChanged, and filling_ keeps the handler out.
    filling_ = true;
    if (row < grid_->rowCount())
        grid_->item(row, ColMemo)->setText(cellCaption(notes_[static_cast<size_t>(row)].memo));
    filling_ = false;
}

void TfrmPerNote::reject() {
    // Choosing not to discard keeps the dialog open.
    if (isEditing()) {
        if (!AskDiscardEdits(tr("您所改动的数据还未保存,确定退出吗?"))) return;
        // Cleared so that the dialog no longer counts as editing once it closes.
        editingRow_ = -1;
    }
    QDialog::reject();
}

void ShowPerformanceNotes(db::Database& db, qint64 etId, qint64 userId, int readOnly, int noConfirm,
                          QWidget* parent) {
    // Only the value 1 counts as true; 0, 2 or -1 all mean false.
    TfrmPerNote notes(db, etId, userId, readOnly == 1, noConfirm == 1, parent);
    notes.exec();
}

}  // namespace zelta::widgets
