/*
 * Logs a user in: it chooses the database (a file path, or a PostgreSQL server named in the
 * configuration), connects to it, checks and upgrades it, then checks the typed name and password.
 * The constructor builds the widgets and fills the path box; showing or reactivating the window
 * fills an empty box with the default file. An attempt runs offerNewDatabase, the login throttle,
 * openDatabase into Session, CheckLogin and, when required, a forced password change, and accepts
 * only after all of them. Session is the shared state: it holds the connection and the login user
 * id.
 */
#include "app/ui/TfrmYhdl.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppConfig.h"
#include "app/Login.h"
#include "app/LoginThrottle.h"
#include "app/Session.h"
#include "app/ui/Pictures.h"
#include "app/ui/TfrmNewDb.h"
#include "app/ui/TfrmPwd.h"
#include "db/ConnInfo.h"
#include "db/Schema.h"
#include "widgets/ImeSwitcher.h"
#include "widgets/Prompter.h"
#include "widgets/Resources.h"

namespace zelta::app {

namespace {

// A strip of fixed 86-pixel height whose width follows the layout; each paint renders the banner
// picture at the strip's current size and device pixel ratio.
class Banner : public QWidget {
  public:
    explicit Banner(QWidget* parent) : QWidget(parent) { setFixedHeight(86); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawPixmap(0, 0,
                     renderPicture(QStringLiteral(":/pictures/login-banner.svg"), size(),
                                   devicePixelRatioF()));
    }
};

}  // namespace

// Any non-empty server connection text selects server mode; an empty one means the database file
// named in the path box.
bool TfrmYhdl::usesServer() {
    return !AppConfig::serverConnInfo().isEmpty();
}

QString TfrmYhdl::serverDescription(const QString& connInfo) {
    // Read as the driver reads it, so no piece of a quoted password can show; a text that
    // cannot be read shows nothing of itself.
    const db::ConnInfo info = db::parseConnInfo(connInfo);
    if (!info.ok()) return QStringLiteral("PostgreSQL: ") + tr("（连接串格式错误）");
    return QStringLiteral("PostgreSQL: ") + info.shown();
}

TfrmYhdl::TfrmYhdl(QWidget* parent) : QDialog(parent) {
    // Runs before any ':/' icon or picture below is loaded.
    widgets::initResources();
    setWindowTitle(tr("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // The selector matches the object names given to the two boxes below; renaming either box
    // drops its focus colour.
    setStyleSheet(
        QStringLiteral("QLineEdit#name:focus, QLineEdit#password:focus { background: aqua; }"));

    path_ = new QLineEdit(this);
    path_->setReadOnly(true);
    path_->setMinimumWidth(300);
    browse_ = new QPushButton(QStringLiteral("…"), this);
    browse_->setFixedWidth(32);
    browse_->setToolTip(tr("选择数据库文件"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    name_->setMaxLength(20);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("password"));
    password_->setMaxLength(20);
    password_->setEchoMode(QLineEdit::Password);
    login_ = new QPushButton(tr("登  录"), this);
    cancel_ = new QPushButton(tr("取  消"), this);
    // Enter is handled by the boxes themselves (next box, or log in), not by a default button.
    for (QPushButton* b : {browse_, login_, cancel_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(tr("数据库："), this), 0, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(4);
    pathRow->addWidget(path_, 1);
    pathRow->addWidget(browse_);
    grid->addLayout(pathRow, 0, 1);
    grid->addWidget(new QLabel(tr("登录名："), this), 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(new QLabel(tr("密  码："), this), 2, 0);
    grid->addWidget(password_, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(login_);
    buttons->addWidget(cancel_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 16);
    body->addLayout(grid);
    body->addSpacing(6);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(
        QLayout::SetFixedSize);  // a fixed dialog: nothing to gain from resizing
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Banner(this));
    layout->addLayout(body);

    // Enter in the name box only moves to the password box; Enter there, or the login button,
    // starts an attempt.
    connect(name_, &QLineEdit::returnPressed, this, [this] { password_->setFocus(); });
    connect(password_, &QLineEdit::returnPressed, this, &TfrmYhdl::LoginCmdClick);
    connect(login_, &QPushButton::clicked, this, &TfrmYhdl::LoginCmdClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse_, &QPushButton::clicked, this, &TfrmYhdl::BrowseCmdClick);

    // In server mode the box shows the server without its password and browsing is off. The box
    // text is then never read as a path, because openDatabase and offerNewDatabase check the
    // configuration first.
    if (usesServer()) {
        path_->setText(serverDescription(AppConfig::serverConnInfo()));
        browse_->setEnabled(false);
    } else {
        path_->setText(AppConfig::databasePath());
    }
    path_->setCursorPosition(0);
    widgets::ImeSwitcher::stamp(this);
}

void TfrmYhdl::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    fillDefaultPath();
    name_->setFocus();
}

bool TfrmYhdl::event(QEvent* event) {
    // This also runs on each activation, but fillDefaultPath does nothing while the box has text,
    // so a chosen file or the server text stays.
    if (event->type() == QEvent::WindowActivate) fillDefaultPath();
    return QDialog::event(event);
}

void TfrmYhdl::fillDefaultPath() {
    if (!path_->text().isEmpty()) return;
    // The default goes both into the box and into the configuration, so the shown path and the
    // stored one agree.
    const QString path = AppConfig::defaultDatabasePath();
    path_->setText(path);
    AppConfig::setDatabasePath(path);
}

void TfrmYhdl::BrowseCmdClick() {
    const QString file = widgets::Prompter::current().openFileName(
        tr("选择数据库文件"), QCoreApplication::applicationDirPath(),
        tr("数据库文件(*.MDB *.mdb);;所有文件(*)"));
    // A cancelled file dialog returns an empty name and leaves the box and the configuration
    // unchanged.
    if (file.isEmpty()) return;
    AppConfig::setDatabasePath(file);
    path_->setText(file);
}

std::unique_ptr<db::Database> TfrmYhdl::openDatabase() {
    std::unique_ptr<db::Database> d;
    if (usesServer()) {
        // Combines the configured server, the database password and the typed name and password;
        // an error text becomes a DbError that LoginCmdClick catches.
        const ServerConnection c =
            serverConnectionFor(AppConfig::serverConnInfo(), AppConfig::databasePassword(),
                                name_->text(), password_->text());
        if (!c.error.isEmpty()) throw db::DbError(c.error);
        d = db::Database::openPostgres(c.connInfo, c.password);
    } else {
        d = db::Database::openSqlite(path_->text(), AppConfig::databasePassword());
    }
    // A damaged file is refused here, before anyone works on it and damages it further.
    if (const QStringList damage = d->integrityProblems(true); !damage.isEmpty())
        throw db::DbError(tr("数据库文件已损坏（%1），请用备份恢复，或用 zelta-admin check 检查。")
                              .arg(damage.first()));
    // The upgrade runs only after the integrity check, so no schema change is written into a
    // damaged file; the message names only the first problem found.
    db::schema::upgrade(*d);
    return d;
}

bool TfrmYhdl::offerNewDatabase() {
    const QString path = path_->text();
    // The attempt goes on unchanged unless this is file mode, the box holds exactly the default
    // path and no file exists there yet.
    if (usesServer() || path != AppConfig::defaultDatabasePath() || QFileInfo::exists(path))
        return true;
    TfrmNewDb dialog(path, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    // With a name and a password already typed, the attempt goes on against the new database.
    // Otherwise the name is filled ("admin" for the demo data, else the administrator login chosen
    // in the dialog) and the user types the password.
    if (!name_->text().trimmed().isEmpty() && !password_->text().isEmpty()) return true;
    name_->setText(dialog.demoChosen() ? QStringLiteral("admin") : dialog.adminLogin());
    password_->clear();
    password_->setFocus();
    return false;
}

void TfrmYhdl::LoginCmdClick() {
    // The first start of an installed program: no database yet at the default place.
    if (!offerNewDatabase()) return;
    // After a few wrong passwords for a login, its next attempts wait; the window says how
    // long instead of freezing, and keeps what was typed.
    LoginThrottle& throttle = LoginThrottle::shared();
    // A positive wait means the key is locked. The seconds shown are rounded up: 1500 ms shows as
    // 2 and 1000 ms as 1. The login user is reset to -1 so no earlier user stays in Session.
    const auto throttled = [&](const QString& key) {
        const qint64 wait = throttle.waitMs(key);
        if (wait <= 0) return false;
        Session::setLoginUserId(-1);
        widgets::ShowError(tr("登录失败次数过多，请%1秒后再试！").arg((wait + 999) / 1000));
        return true;
    };
    // Called with empty passwords only to learn perLogin, that is, whether each login name is a
    // server role.
    const bool serverRoles =
        usesServer() &&
        serverConnectionFor(AppConfig::serverConnInfo(), {}, name_->text(), {}).perLogin;
    // Where the server checks the password, the window counts its refusals itself.
    const QString serverKey =
        serverRoles
            ? LoginThrottle::key(serverDescription(AppConfig::serverConnInfo()), name_->text())
            : QString();
    // Checked before connecting, because with server roles the connection attempt itself tests the
    // password; the key uses the server description, which holds no password.
    if (serverRoles && throttled(serverKey)) return;

    // Each attempt reconnects, so a corrected path or server takes effect at once.
    Session::closeDatabase();
    try {
        Session::setDatabase(openDatabase());
    } catch (const db::DbError& e) {
        // Where every login is a server role, a wrong password is the server's refusal.
        if (serverRoles && isLoginRefusal(e.text())) {
            throttle.failed(serverKey);
            Session::setLoginUserId(-1);
            widgets::ShowError(tr("登录失败：用户名或密码错误！"));
            name_->setFocus();
            return;
        }
        // Any other connection failure is shown with the driver's text and does not count against
        // the login.
        widgets::Prompter::current().message(
            widgets::Prompter::Icon::Warning, tr("数据库连接信息"),
            tr("数据库连接失败：请检查数据库路径是否正确！") + e.text());
        return;
    }
    // In the other modes the key needs the opened database's describe(), so this check can only
    // run after connecting.
    if (!serverRoles && throttled(LoginThrottle::key(Session::db().describe(), name_->text())))
        return;

    const LoginCheck check =
        CheckLogin(Session::db(), name_->text().trimmed(), password_->text().trimmed());
    if (serverRoles && check.passed()) throttle.passed(serverKey);
    // The id from the check is stored even when the check failed. A separate errorText is shown
    // first, then the failure message, which is the no-password text for an account that has none.
    Session::setLoginUserId(check.eId);
    if (!check.errorText.isEmpty()) widgets::ShowError(check.errorText);
    if (!check.passed()) {
        widgets::ShowError(check.noPassword ? noPasswordMessage()
                                            : tr("登录失败：用户名或密码错误！"));
        name_->setFocus();
        return;
    }
    if (check.mustChange) {
        // A password the administrator gave opens the door once: the user chooses his own
        // now or stays at the login.
        TfrmPwd pwd(Session::db(), check.eId, TfrmPwd::Mode::Forced, this, password_->text());
        // Cancelling the forced change resets the user to -1 and clears the password, so the
        // dialog stays open.
        if (pwd.exec() != QDialog::Accepted) {
            Session::setLoginUserId(-1);
            password_->clear();
            name_->setFocus();
            return;
        }
    }
    // Reached only when every step passed, so the caller can read the connection and the user from
    // Session.
    accept();
}

}  // namespace zelta::app
