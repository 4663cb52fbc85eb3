/*
 * Asks how a new password is chosen for a list of employees and holds the answer without touching
 * any account. OK fills chosen_ with either a generated password or the normalized typed one, then
 * accepts. The caller then reads generated() and password().
 */
#include "org/ui/TfrmResetPwd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "db/PasswordHash.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::org {

TfrmResetPwd::TfrmResetPwd(const QStringList& who, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmResetPwd"));
    setWindowTitle(tr("重置密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    // Up to a handful of names; beyond that the count says enough.
    QString names = who.mid(0, 5).join(QStringLiteral("、"));
    // Example: with seven names, the first five are listed followed by " 等", while the heading
    // still counts 7.
    if (who.size() > 5) names += tr(" 等");
    auto* heading =
        new QLabel(tr("为以下 %1 名员工重置密码：\n%2").arg(who.size()).arg(names), this);
    heading->setWordWrap(true);
    generate_ = new QRadioButton(tr("自动生成一次性密码（重置后显示一次）"), this);
    type_ = new QRadioButton(tr("由管理员指定密码："), this);
    generate_->setChecked(true);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(20);
    // The field stays disabled until the typed choice is selected; the toggled handler below
    // enables it and gives it the focus.
    password_->setEnabled(false);
    password_->setMinimumWidth(180);
    auto* note = new QLabel(tr("员工用新密码登录后，必须先修改为自己的密码。"), this);
    note->setStyleSheet(QStringLiteral("QLabel { color: #505a66; }"));
    ok_ = new QPushButton(tr("确  定"), this);
    cancel_ = new QPushButton(tr("取  消"), this);
    ok_->setDefault(true);
    cancel_->setAutoDefault(false);

    auto* typed = new QHBoxLayout;
    typed->addWidget(type_);
    typed->addWidget(password_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(heading);
    layout->addWidget(generate_);
    layout->addLayout(typed);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(type_, &QRadioButton::toggled, this, [this](bool on) {
        password_->setEnabled(on);
        if (on) password_->setFocus();
    });
    connect(ok_, &QPushButton::clicked, this, &TfrmResetPwd::OkCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    widgets::ImeSwitcher::stamp(this);
}

// Reads the radio button directly, so after Accepted it matches the choice that filled chosen_.
bool TfrmResetPwd::generated() const {
    return generate_->isChecked();
}

void TfrmResetPwd::OkCmdClick() {
    if (generated()) {
        chosen_ = db::generatePassword();
    } else {
        chosen_ = db::normalizedPassword(password_->text());
        // Only an empty normalized result is refused. The warning shows, the focus returns to the
        // field, and the dialog stays open.
        if (chosen_.isEmpty()) {
            widgets::ShowWarning(tr("请输入新密码！"));
            password_->setFocus();
            return;
        }
    }
    // On the typed path, accept is reached only with a non-empty chosen_.
    accept();
}

}  // namespace zelta::org
