/*
 * Implements the shared navigate-and-edit dialog. layOut builds the buttons and connects them to
 * moveTo and to the subclass's NewClick and SaveCmdClick. watch connects the field signals to
 * setEditing. setEditing switches between browsing, where the navigation and new buttons are
 * enabled, and editing, where only save and cancel are. filling_ keeps programmatic loads from
 * counting as user edits.
 */
#include "resources/ui/RecordNavigatorDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/Prompter.h"

namespace zelta::resources {

RecordNavigatorDialog::RecordNavigatorDialog(QWidget* parent) : QDialog(parent) {}

void RecordNavigatorDialog::layOut(QLayout* form) {
    // Made after the subclass's fields, so that the tab order runs from the fields to the buttons.
    const auto navButton = [this](QStyle::StandardPixmap icon, const QString& tip) {
        auto* b = new QPushButton(style()->standardIcon(icon), QString(), this);
        b->setToolTip(tip);
        // With auto-default off, Enter in a field does not press a navigation button.
        b->setAutoDefault(false);
        return b;
    };
    first_ = navButton(QStyle::SP_MediaSkipBackward, tr("第一条"));
    prior_ = navButton(QStyle::SP_MediaSeekBackward, tr("上一条"));
    next_ = navButton(QStyle::SP_MediaSeekForward, tr("下一条"));
    last_ = navButton(QStyle::SP_MediaSkipForward, tr("最后一条"));
    new_ = new QPushButton(tr("新 增"), this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    exit_ = new QPushButton(tr("退 出"), this);
    exit_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {first_, prior_, next_, last_}) buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {new_, save_, cancel_, exit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(first_, &QPushButton::clicked, this, [this] { moveTo(0); });
    // moveTo checks the range, so prior on row 0 and next on the last row do nothing. On an empty
    // list, last asks for row -1, which is refused as well.
    connect(prior_, &QPushButton::clicked, this, [this] { moveTo(row_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { moveTo(row_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { moveTo(recordCount() - 1); });
    connect(new_, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveCmdClick(); });
    connect(cancel_, &QPushButton::clicked, this, &RecordNavigatorDialog::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &RecordNavigatorDialog::reject);
}

void RecordNavigatorDialog::watch(QLineEdit* line, QCheckBox* box, QPlainTextEdit* memo) {
    const auto changed = [this] {
        // loadRow sets fields while filling_ is true, so only the user's own edits start editing.
        if (!filling_) setEditing(true);
    };
    connect(line, &QLineEdit::textEdited, this, changed);
    connect(box, &QCheckBox::toggled, this, changed);
    connect(memo, &QPlainTextEdit::textChanged, this, changed);
}

void RecordNavigatorDialog::moveTo(int row) {
    if (row < 0 || row >= recordCount()) return;
    row_ = row;
    loadRow(row);
    setEditing(false);
}

void RecordNavigatorDialog::setEditing(bool editing) {
    editing_ = editing;
    for (QPushButton* b : {first_, prior_, next_, last_, new_}) b->setEnabled(!editing);
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
    // Enter presses new while browsing and save while editing.
    new_->setDefault(!editing);
    save_->setDefault(editing);
}

void RecordNavigatorDialog::CancelCmdClick() {
    // Cancelling reloads the current row from the list, which drops the edits. While a new record
    // is written (row_ -1) it falls back to the first row.
    if (row_ >= 0) {
        moveTo(row_);
    } else if (recordCount() > 0) {
        moveTo(0);
    } else {
        setEditing(false);
        // With no records there is nothing to return to, so the dialog closes. The base reject is
        // called directly, so no discard question is asked.
        QDialog::reject();
    }
}

bool RecordNavigatorDialog::saveSucceeded(bool ran, const db::Outcome& out) {
    if (ran && out) return true;
    // When ran is false the failure was already reported, so it is not shown a second time.
    if (ran) widgets::ShowError(out.message);
    reject();
    return false;
}

void RecordNavigatorDialog::standOn(int row) {
    row_ = row;
    setEditing(false);
    // A row of -1 means the filter hides the saved record, so the dialog moves to the first row if
    // there is one.
    if (row_ < 0 && recordCount() > 0) moveTo(0);
}

void RecordNavigatorDialog::reject() {
    if (editing_) {
        if (!widgets::AskDiscardEdits(tr("您改动的数据还未提交,确定退出吗?"))) return;
        setEditing(false);
    }
    QDialog::reject();
}

}  // namespace zelta::resources
