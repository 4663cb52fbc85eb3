/*
 * Asks whether to build a missing database file, either as the demo database or as an empty one
 * with an administrator typed here, and builds it when 建立 is pressed. The radio choice drives both
 * which administrator fields are enabled and what CreateCmdClick puts in the request it passes to
 * setup::createDatabaseFile. On success the returned logins are kept in logins_ and the dialog is
 * accepted; on a DbError it stays open with a warning.
 */
#include "app/ui/TfrmNewDb.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "db/DbError.h"
#include "setup/NewDatabase.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"

namespace zelta::app {

TfrmNewDb::TfrmNewDb(const QString& path, QWidget* parent) : QDialog(parent), path_(path) {
    setWindowTitle(tr("建立数据库"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    auto* intro = new QLabel(tr("数据库文件还不存在：\n%1\n\n要现在建立它吗？").arg(path), this);
    intro->setWordWrap(true);
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);

    demo_ = new QRadioButton(tr("演示数据库（示例公司、员工、指标与模板，附演示账号）"), this);
    empty_ = new QRadioButton(tr("空数据库（只有一个系统管理员）"), this);
    // Demo is preselected, so the administrator fields start disabled once the constructor's final
    // updateEnabled call runs.
    demo_->setChecked(true);

    auto* adminBox = new QGroupBox(tr("空数据库的单位与系统管理员"), this);
    company_ = new QLineEdit(adminBox);
    company_->setPlaceholderText(tr("我的公司"));
    company_->setMaxLength(50);
    login_ = new QLineEdit(adminBox);
    login_->setText(QStringLiteral("admin"));
    login_->setMaxLength(20);
    password_ = new QLineEdit(adminBox);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(20);
    confirm_ = new QLineEdit(adminBox);
    confirm_->setEchoMode(QLineEdit::Password);
    confirm_->setMaxLength(20);
    auto* form = new QFormLayout(adminBox);
    form->addRow(tr("单位名称："), company_);
    form->addRow(tr("登录名："), login_);
    form->addRow(tr("密  码："), password_);
    form->addRow(tr("确认密码："), confirm_);

    create_ = new QPushButton(tr("建  立"), this);
    cancel_ = new QPushButton(tr("取  消"), this);
    create_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(create_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(demo_);
    layout->addWidget(empty_);
    layout->addWidget(adminBox);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // Only demo_'s toggled signal is connected. The two radio buttons share a parent and are
    // auto-exclusive, so checking empty_ also toggles demo_ off and still reaches updateEnabled.
    connect(demo_, &QRadioButton::toggled, this, &TfrmNewDb::updateEnabled);
    connect(create_, &QPushButton::clicked, this, &TfrmNewDb::CreateCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    updateEnabled();
    widgets::ImeSwitcher::stamp(this);
}

bool TfrmNewDb::demoChosen() const {
    return demo_->isChecked();
}

QString TfrmNewDb::adminLogin() const {
    // Empty when the demo is chosen, even if the login box still holds text.
    return demoChosen() ? QString() : login_->text();
}

void TfrmNewDb::updateEnabled() {
    for (QLineEdit* e : {company_, login_, password_, confirm_}) e->setEnabled(!demoChosen());
}

void TfrmNewDb::CreateCmdClick() {
    setup::NewDatabaseRequest request;
    request.path = path_;
    request.databasePassword = AppConfig::databasePassword();
    request.kind = demoChosen() ? setup::NewDatabaseKind::Demo : setup::NewDatabaseKind::Empty;
    // The administrator fields are checked and copied only for an empty database; a demo request
    // leaves adminLogin, adminPassword and companyName unset.
    if (!demoChosen()) {
        const QString problem = setup::adminCredentialsProblem(login_->text(), password_->text());
        // An empty problem string means the credentials pass. Otherwise focus goes to the login
        // box when the login is blank or has surrounding spaces (for " admin" the trimmed text
        // differs), and to the password box in every other case.
        if (!problem.isEmpty()) {
            widgets::Prompter::current().warning(problem);
            (login_->text().trimmed().isEmpty() || login_->text() != login_->text().trimmed()
                 ? login_
                 : password_)
                ->setFocus();
            return;
        }
        if (password_->text() != confirm_->text()) {
            widgets::Prompter::current().warning(tr("两次输入的密码不一致！"));
            confirm_->clear();
            confirm_->setFocus();
            return;
        }
        request.adminLogin = login_->text();
        request.adminPassword = password_->text();
        request.companyName = company_->text();
    }

    // The cursor is restored on both the failure and the success path before any message box
    // appears, so the wait cursor does not stay over the prompt.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        logins_ = setup::createDatabaseFile(request).logins;
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        widgets::Prompter::current().warning(tr("数据库建立失败：") + e.text());
        return;
    }
    QApplication::restoreOverrideCursor();
    widgets::Prompter::current().info(tr("数据库已建立：%1\n\n可以使用的登录名：\n%2")
                                          .arg(path_, logins_.join(QLatin1Char('\n'))));
    accept();
}

}  // namespace zelta::app
