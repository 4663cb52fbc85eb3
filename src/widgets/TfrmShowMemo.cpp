/*
 * Builds the memo window and keeps its save and cancel buttons in step with unsaved edits. The
 * constructor fixes read-only mode once, and an empty save function also makes the window
 * read-only. After that, each text change updates the editing flag. Save hands the text to the
 * save function and adopts it as the saved text only when that call succeeds. Cancel puts the
 * saved text back, and reject asks before throwing edits away.
 */
#include "widgets/TfrmShowMemo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

TfrmShowMemo::TfrmShowMemo(const QString& heading, const QString& text, bool readOnly,
                           SaveFunction save, QWidget* parent)
    : QDialog(parent), saved_(text), readOnly_(readOnly || !save), saveFn_(std::move(save)) {
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(heading);
    heading_ = new QLabel(heading, this);
    heading_->setStyleSheet(QStringLiteral(
        "QLabel { background: #1f4e99; color: white; font-weight: bold; padding: 6px 10px; }"));
    memo_ = new QPlainTextEdit(this);
    memo_->setPlainText(text);
    memo_->setReadOnly(readOnly_);
    save_ = new QPushButton(tr("保 存"), this);
    cancel_ = new QPushButton(tr("取 消"), this);
    exit_ = new QPushButton(tr("退 出"), this);
    save_->setVisible(!readOnly_);
    cancel_->setVisible(!readOnly_);
    // No button becomes the dialog's default just by taking focus.
    for (QPushButton* b : {save_, cancel_, exit_}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(heading_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(memo_, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(560, 420);

    connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        // Editing stays on once it is set. Typing the text back to the saved version leaves save
        // and cancel enabled until a save or a cancel clears the flag.
        if (!readOnly_) setEditing(memo_->toPlainText() != saved_ || editing_);
    });
    connect(save_, &QPushButton::clicked, this, &TfrmShowMemo::SaveCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmShowMemo::CancelCmdClick);
    connect(exit_, &QPushButton::clicked, this, &TfrmShowMemo::reject);
    // The window opens with save and cancel disabled. The text was set before the connection was
    // made, so no signal has touched the flag yet.
    setEditing(false);
    ImeSwitcher::stamp(this);
}

QString TfrmShowMemo::text() const {
    return memo_->toPlainText();
}

void TfrmShowMemo::setEditing(bool editing) {
    editing_ = editing;
    save_->setEnabled(editing);
    cancel_->setEnabled(editing);
}

void TfrmShowMemo::SaveCmdClick() {
    if (!editing_ || !saveFn_) return;
    // A failed save leaves saved_ and the flag as they were, so the edits stay on screen and can
    // be saved again.
    if (!saveFn_(memo_->toPlainText())) return;
    saved_ = memo_->toPlainText();
    setEditing(false);
}

void TfrmShowMemo::CancelCmdClick() {
    // The blocker keeps the restore from running the change handler.
    const QSignalBlocker block(memo_);
    memo_->setPlainText(saved_);
    setEditing(false);
}

void TfrmShowMemo::reject() {
    if (!readOnly_ && editing_) {
        if (!AskDiscardEdits(tr("您所改动的数据还未保存,确定退出吗?"))) return;
        // The saved text is restored before closing, so text() afterwards returns the last saved
        // text.
        CancelCmdClick();
    }
    QDialog::reject();
}

void ShowMemoField(const QString& text, bool readOnly, const QString& heading,
                   TfrmShowMemo::SaveFunction save, QWidget* parent) {
    // The window lives on the stack, and exec blocks until it closes. Its outcome is not returned
    // to the caller.
    TfrmShowMemo memo(heading, text, readOnly, std::move(save), parent);
    memo.exec();
}

}  // namespace zelta::widgets
