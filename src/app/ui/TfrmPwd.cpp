/*
 * Lets a user change his own password through ChangePassword, which decides the outcome. The
 * dialog only maps each result to a message and a focus move, and it accepts only on Changed. In
 * Forced mode the old-password box is disabled, and the one-time password given to the constructor
 * stands in for it.
 */
#include "app/ui/TfrmPwd.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Login.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::app {

namespace {

// The three password boxes share a 20-character limit and a minimum width.
QLineEdit* passwordBox(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(20);
    e->setMinimumWidth(200);
    return e;
}

}  // namespace

TfrmPwd::TfrmPwd(db::Database& db, qint64 eId, Mode mode, QWidget* parent,
                 const QString& oneTimePassword)
    : QDialog(parent), db_(db), eId_(eId), mode_(mode), oneTimePassword_(oneTimePassword) {
    setWindowTitle(tr("密码修改"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QLineEdit:focus { background: aqua; }"));
    old_ = passwordBox(this);
    new_ = passwordBox(this);
    confirm_ = passwordBox(this);
    change_ = new QPushButton(tr("修  改"), this);
    cancel_ = new QPushButton(tr("取  消"), this);
    change_->setDefault(true);
    cancel_->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(tr("旧密码"), old_);
    form->addRow(tr("新密码"), new_);
    form->addRow(tr("确认新密码"), confirm_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(change_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(
        QLayout::SetFixedSize);  // a fixed dialog: nothing to gain from resizing
    // In Forced mode focus starts on the new password instead of the disabled old box, because the
    // old text is taken from oneTimePassword_.
    if (mode_ == Mode::Forced) {
        auto* note = new QLabel(
            tr("您的密码由系统管理员设置。请先设置您自己的新密码，然后才能进入系统。"), this);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("QLabel { color: #a0401a; }"));
        layout->addWidget(note);
        old_->setEnabled(false);
    }
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(change_, &QPushButton::clicked, this, &TfrmPwd::ChangeCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
    (mode_ == Mode::Forced ? new_ : old_)->setFocus();
}

// Every outcome but Changed keeps the dialog open so the user can try again. A wrong old password
// or a failure shows the message without moving the focus, while a mismatch or an empty password
// moves focus to the box that needs retyping.
void TfrmPwd::ChangeCmdClick() {
    const QString oldText = mode_ == Mode::Forced ? oneTimePassword_ : old_->text();
    const PasswordChange r = ChangePassword(db_, eId_, oldText, new_->text(), confirm_->text());
    switch (r.result) {
        case PasswordChange::Changed:
            widgets::ShowInfo(r.message);
            accept();
            return;
        case PasswordChange::ConfirmMismatch:
            widgets::ShowError(r.message);
            confirm_->setFocus();
            return;
        case PasswordChange::EmptyPassword:
            widgets::ShowError(r.message);
            new_->setFocus();
            return;
        case PasswordChange::WrongOldPassword:
        case PasswordChange::Failed:
            widgets::ShowError(r.message);
            return;
    }
}

}  // namespace zelta::app
