/*
 * Runs the detail window of one performance note. It decides from three things whether editing,
 * confirming or neither is offered: whether the note is already confirmed, the read-only flag and
 * the hide-confirm flag. Edits work as in the memo window: each text change is compared with the
 * last saved text, save passes the text to the save function and adopts it only on success, and
 * cancel restores it. Confirming asks first, then calls the confirm function. Unless that call
 * fails, it ticks the box and hides the button for the rest of the window's life.
 */
#include "widgets/TfrmShowPerInfo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

TfrmShowPerInfo::TfrmShowPerInfo(const appraisal::PerNoteRow& note, bool readOnly,
                                 const QString& heading, bool hideConfirm, SaveFunction save,
                                 ConfirmFunction confirm, QWidget* parent)
    : QDialog(parent),
      saved_(note.info),
      readOnly_(readOnly),
      saveFn_(std::move(save)),
      confirmFn_(std::move(confirm)) {
    setWindowTitle(tr("绩效信息跟踪"));
    heading_ = new QLabel(heading, this);
    heading_->setStyleSheet(
        QStringLiteral("color: white; background: #3a6ea5; padding: 4px; font-weight: bold"));
    checked_ = new QCheckBox(tr("是否被确认"), this);
    checked_->setChecked(note.checked);
    // The box only shows the state. It ignores the mouse and never takes focus, so only
    // ConfirmNote changes it.
    checked_->setAttribute(Qt::WA_TransparentForMouseEvents);
    checked_->setFocusPolicy(Qt::NoFocus);
    memo_ = new QPlainTextEdit(note.info, this);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    confirm_ = new QPushButton(tr("确 认"), this);
    quit_ = new QPushButton(tr("退 出"), this);
    for (QPushButton* b : {save_, cancel_, confirm_, quit_}) b->setAutoDefault(false);

    // Confirmed: nobody edits or confirms again. Not confirmed: the reader may confirm, the
    // writer may edit.
    const bool editable = !note.checked && !readOnly;
    memo_->setReadOnly(!editable);
    save_->setVisible(editable);
    cancel_->setVisible(editable);
    // Confirm appears only for an unconfirmed note opened read-only, not hidden by the caller, and
    // with a positive pnId. A window that is not read-only never shows it.
    confirm_->setVisible(!note.checked && readOnly && !hideConfirm && note.pnId > 0);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checked_);
    buttons->addStretch();
    for (QPushButton* b : {save_, cancel_, confirm_, quit_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(memo_);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(memo_, &QPlainTextEdit::textChanged, this,
            [this] { setEditing(memo_->toPlainText() != saved_); });
    connect(save_, &QPushButton::clicked, this, &TfrmShowPerInfo::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmShowPerInfo::CancelCmdClick);
    connect(confirm_, &QPushButton::clicked, this, &TfrmShowPerInfo::ConfirmNote);
    connect(quit_, &QPushButton::clicked, this, &TfrmShowPerInfo::reject);
    ImeSwitcher::stamp(this);
    // This runs after the connections, while the text still equals saved_, so the window opens
    // with save and cancel disabled.
    setEditing(false);
}

void TfrmShowPerInfo::setEditing(bool editing) {
    editing_ = editing;
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
}

void TfrmShowPerInfo::SaveCmdClick() {
    if (!editing_ || !saveFn_) return;
    if (!saveFn_(memo_->toPlainText())) return;
    saved_ = memo_->toPlainText();
    setEditing(false);
}

void TfrmShowPerInfo::CancelCmdClick() {
    // setPlainText fires the change handler, which already clears editing because the text now
    // equals saved_.
    memo_->setPlainText(saved_);
    setEditing(false);
}

void TfrmShowPerInfo::ConfirmNote() {
    if (!AskConfirm(
            tr("您确定要 \"确认\" 这些绩效信息吗? 注意:确认后,您和您的主评者都将无权改动!")))
        return;
    // An empty confirm function counts as success. A false result leaves the box unticked and the
    // button showing.
    if (confirmFn_ && !confirmFn_()) return;
    checked_->setChecked(true);
    confirm_->hide();
}

void TfrmShowPerInfo::reject() {
    // The window closes at once for a confirmed note, a read-only window or no pending edits.
    // Otherwise the user chooses.
    if (!checked_->isChecked() && !readOnly_ && editing_ &&
        !AskDiscardEdits(tr("您所改动的数据还未保存,确定退出吗?")))
        return;
    QDialog::reject();
}

}  // namespace zelta::widgets
