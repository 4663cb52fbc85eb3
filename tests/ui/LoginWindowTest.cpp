/*
 * Drives the TfrmYhdl login dialog through its own widgets against the test database. The outcome
 * is judged by the window's visibility and result, by app::Session, by the settings file and by
 * the prompts recorded in prompter. Before each test the fixture gives the admin a known password
 * and creates and shows a window, and it destroys that window before the base teardown. The cases
 * cover right and wrong passwords, the wait after repeated failures, and databases that cannot be
 * opened, reached or read. They also cover the default path, browsing, hiding server passwords,
 * accounts without a password, building a database on first start, one-time passwords and per-user
 * server roles. Cases that need a file engine or a PostgreSQL server skip on the other.
 */
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

#include "DamagedFile.h"
#include "UiTestSupport.h"
#include "app/ui/TfrmNewDb.h"
#include "app/ui/TfrmPwd.h"
#include "app/ui/TfrmYhdl.h"
#include "db/PasswordHash.h"
#include "db/ServerRoles.h"
#include "org/Permissions.h"
#include "org/StaffAccounts.h"
#include "setup/ServerSecurity.h"

using namespace zelta;
using app::TfrmYhdl;

namespace {

class LoginWindow : public test::UiTest {
  protected:
    // The password is set before the window exists, so every login below checks against Secret9
    // unless a test replaces it.
    void SetUp() override {
        UiTest::SetUp();
        org::setPassword(db(), fixture().adminId(), QStringLiteral("Secret9"));
        window_ = std::make_unique<TfrmYhdl>();
        window_->show();
    }
    void TearDown() override {
        // The window is released before the base teardown, so the dialog is gone before the shared
        // test support is torn down.
        window_.reset();
        UiTest::TearDown();
    }

    // Fills both fields and clicks login. Callers judge the result from the window, Session and
    // prompter, since this returns nothing.
    void login(const QString& name, const QString& password) {
        window_->nameEdit()->setText(name);
        window_->passwordEdit()->setText(password);
        window_->loginButton()->click();
    }

    std::unique_ptr<TfrmYhdl> window_;
};

}  // namespace

// A right password accepts and hides the dialog, records the user in Session and keeps the
// database open, all without any prompt.
TEST_F(LoginWindow, SucceedsWithTheRightPasswordAndLeavesTheConnectionOpen) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("用户登录"));
    login(QStringLiteral("admin"), QStringLiteral("Secret9"));
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(app::Session::loginUserId(), fixture().adminId());
    ASSERT_TRUE(app::Session::hasDatabase());
    EXPECT_TRUE(prompter.shown().empty()) << prompter.texts().join('|').toStdString();
}

TEST_F(LoginWindow, SurroundingBlanksAreIgnored) {
    // The name differs in case and both texts carry blanks, yet the login is accepted as the
    // admin.
    login(QStringLiteral("  ADMIN "), QStringLiteral(" Secret9  "));
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_EQ(app::Session::loginUserId(), fixture().adminId());
}

TEST_F(LoginWindow, WrongPasswordKeepsTheWindowForAnotherTry) {
    // The password differs only in the case of its first letter and is refused, so password
    // comparison is case-sensitive.
    login(QStringLiteral("admin"), QStringLiteral("secret9"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_NE(window_->result(), QDialog::Accepted);
    // Session reports -1 while nobody is logged in.
    EXPECT_EQ(app::Session::loginUserId(), -1);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("系统错误"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("登录失败：用户名或密码错误！"));

    // The same window, corrected, lets him in.
    login(QStringLiteral("admin"), QStringLiteral("Secret9"));
    // The refused attempt left the window open, so a corrected try on the same window is accepted.
    EXPECT_EQ(window_->result(), QDialog::Accepted);
}

TEST_F(LoginWindow, RepeatedWrongPasswordsMakeTheNextAttemptWait) {
    // Four wrong passwords give four error prompts, one per attempt.
    for (int i = 0; i < 4; ++i) login(QStringLiteral("admin"), QStringLiteral("guess %1").arg(i));
    ASSERT_EQ(prompter.shown().size(), 4u);
    // The right password now waits too, and the window says so without dropping it.
    login(QStringLiteral("admin"), QStringLiteral("Secret9"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(app::Session::loginUserId(), -1);
    ASSERT_EQ(prompter.shown().size(), 5u);
    EXPECT_EQ(prompter.shown()[4].text, QStringLiteral("登录失败次数过多，请1秒后再试！"));
    // The refused attempt keeps the typed password, so the plain click below retries without
    // retyping.
    EXPECT_EQ(window_->passwordEdit()->text(), QStringLiteral("Secret9"));
    // Once the wait is over, it lets him in.
    QThread::msleep(1050);
    window_->loginButton()->click();
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_EQ(app::Session::loginUserId(), fixture().adminId());
}

// Three configurations that fail to open: a missing file, a file that is not a database, and the
// real database with a wrong engine password from ZELTA_DB_PASSWORD. Each case uses a fresh window
// so no state carries over.
TEST_F(LoginWindow, DatabaseThatCannotBeOpenedIsReportedWithTheEngineText) {
    if (fixture().isPostgres()) GTEST_SKIP() << "the file cases need the file engine";
    const QString notADatabase = configDir_.filePath(QStringLiteral("notes.MDB"));
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database at all, just some text\n");
    f.close();

    struct Case {
        QString path;
        QByteArray password;
    };
    const Case cases[] = {
        {configDir_.filePath(QStringLiteral("missing.MDB")),
         test::TestDatabase::password().toUtf8()},
        {notADatabase, test::TestDatabase::password().toUtf8()},
        {fixture().sqlitePath(), QByteArray("wrong-setting-xyz")},
    };
    for (const Case& c : cases) {
        // Cleared per case so the count of one covers only this attempt.
        prompter.clear();
        app::AppConfig::setDatabasePath(c.path);
        qputenv("ZELTA_DB_PASSWORD", c.password);
        TfrmYhdl w;
        w.show();
        w.nameEdit()->setText(QStringLiteral("admin"));
        w.passwordEdit()->setText(QStringLiteral("Secret9"));
        w.loginButton()->click();
        EXPECT_TRUE(w.isVisible()) << c.path.toStdString();
        EXPECT_FALSE(app::Session::hasDatabase());
        ASSERT_EQ(prompter.shown().size(), 1u) << c.path.toStdString();
        const auto& shown = prompter.shown()[0];
        EXPECT_EQ(shown.icon, widgets::Prompter::Icon::Warning);
        EXPECT_EQ(shown.caption, QStringLiteral("数据库连接信息"));
        const QString fixed = QStringLiteral("数据库连接失败：请检查数据库路径是否正确！");
        EXPECT_TRUE(shown.text.startsWith(fixed)) << shown.text.toStdString();
        // The text must be longer than the fixed prefix, since the engine's own message is
        // appended to it.
        EXPECT_GT(shown.text.size(), fixed.size()) << "the engine's text follows";
        // The engine password from the environment never appears in the message.
        EXPECT_FALSE(shown.text.contains(QString::fromUtf8(c.password)));
    }
}

TEST_F(LoginWindow, DefaultPathIsFilledAndWrittenWhenNoneIsSet) {
    if (fixture().isPostgres()) GTEST_SKIP() << "the server replaces the file path";
    {
        QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
        s.remove(QStringLiteral("DBPath"));
    }
    TfrmYhdl w;
    // The path field stays empty until the window is shown.
    EXPECT_TRUE(w.pathEdit()->text().isEmpty());
    w.show();
    EXPECT_EQ(w.pathEdit()->text(), app::AppConfig::defaultDatabasePath());
    EXPECT_TRUE(w.pathEdit()->text().endsWith(QStringLiteral("/DBTest.MDB")));
    // Showing the window both fills the default path and writes it back into the settings.
    EXPECT_EQ(app::AppConfig::databasePath(), app::AppConfig::defaultDatabasePath());
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(LoginWindow, BrowseStoresTheChosenFileAndCancelChangesNothing) {
    if (fixture().isPostgres()) GTEST_SKIP() << "no file to choose on a server";
    const QString before = window_->pathEdit()->text();
    // With no answer queued, the file dialog counts as cancelled and nothing changes.
    window_->browseButton()->click();  // nothing queued: the dialog is cancelled
    EXPECT_EQ(window_->pathEdit()->text(), before);
    EXPECT_EQ(app::AppConfig::databasePath(), before);

    // Queues the answer for the next file dialog the browse button opens.
    prompter.answerFile(QStringLiteral("/srv/data/绩效.MDB"));
    window_->browseButton()->click();
    EXPECT_EQ(window_->pathEdit()->text(), QStringLiteral("/srv/data/绩效.MDB"));
    EXPECT_EQ(app::AppConfig::databasePath(), QStringLiteral("/srv/data/绩效.MDB"));
    for (const auto& s : prompter.shown()) EXPECT_NE(s.icon, widgets::Prompter::Icon::Warning);
}

// A DB/Server entry switches the window to server mode. The path field then shows the connection
// text without its password, and browsing is disabled.
TEST_F(LoginWindow, ServerThatCannotBeReachedIsReportedAndShownWithoutPassword) {
    {
        QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
        s.setValue(
            QStringLiteral("DB/Server"),
            QStringLiteral("host=127.0.0.1 port=1 password=pw-in-text dbname=zelta user=zelta"));
    }
    TfrmYhdl w;
    w.show();
    EXPECT_EQ(w.pathEdit()->text(),
              QStringLiteral("PostgreSQL: host=127.0.0.1 port=1 dbname=zelta user=zelta"));
    EXPECT_FALSE(w.browseButton()->isEnabled());
    w.nameEdit()->setText(QStringLiteral("admin"));
    w.passwordEdit()->setText(QStringLiteral("Secret9"));
    w.loginButton()->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(app::Session::hasDatabase());
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("数据库连接信息"));
    EXPECT_TRUE(prompter.shown()[0].text.startsWith(
        QStringLiteral("数据库连接失败：请检查数据库路径是否正确！")));
    EXPECT_FALSE(prompter.shown()[0].text.contains(QStringLiteral("pw-in-text")));
    // Neither the password written in the connection text nor the test database password leaks
    // into the prompt.
    EXPECT_FALSE(prompter.shown()[0].text.contains(test::TestDatabase::password()));
}

// A plain test with no fixture, since serverDescription is called without any window.
TEST(LoginWindowServer, ShowsTheServerWithoutItsPassword) {
    EXPECT_EQ(TfrmYhdl::serverDescription(
                  QStringLiteral("host=db.example port=5432 password=s3cret dbname=zelta user=z")),
              QStringLiteral("PostgreSQL: host=db.example port=5432 dbname=zelta user=z"));
    // A quoted password with blanks shows no piece of itself, nor does a broken text.
    EXPECT_EQ(
        TfrmYhdl::serverDescription(QStringLiteral("host=db password='very secret words' user=z")),
        QStringLiteral("PostgreSQL: host=db user=z"));
    // An unclosed quote must still leave no piece of the password in the description.
    EXPECT_FALSE(TfrmYhdl::serverDescription(QStringLiteral("host=db password='very secret"))
                     .contains(QStringLiteral("secret")));
}

TEST_F(LoginWindow, AccountWithoutPasswordCannotLogInAtAll) {
    // Whoever came first with the staff number could otherwise claim the account.
    org::setPassword(db(), fixture().adminId(), QString());
    // Both an empty and a non-empty typed password are refused for an account with an empty stored
    // password.
    for (const QString& typed : {QString(), QStringLiteral("anything")}) {
        prompter.clear();
        login(QStringLiteral("admin"), typed);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_NE(window_->result(), QDialog::Accepted);
        EXPECT_EQ(app::Session::loginUserId(), -1);
        ASSERT_EQ(prompter.shown().size(), 1u) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(prompter.shown()[0].text,
                  QStringLiteral("登录失败：该账号尚未设置密码，请向系统管理员索取初始密码！"));
    }
    // The refused attempts store nothing, so the account stays without a password.
    EXPECT_TRUE(db().scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"),
                            {fixture().adminId()})
                    .toString()
                    .isEmpty());
}

TEST_F(LoginWindow, FirstStartOffersToBuildTheMissingDefaultDatabase) {
    if (fixture().isPostgres()) GTEST_SKIP() << "the server replaces the file path";
    const QString path = app::AppConfig::defaultDatabasePath();
    // Skips rather than touching an existing database, because the cleanup below deletes whatever
    // lies at this path.
    if (QFileInfo::exists(path))
        GTEST_SKIP() << "a database already lies at the default place: " << path.toStdString();
    // The destructor removes the built file on every way out of the test, including a failed
    // ASSERT that returns early.
    struct RemoveAfter {
        QString path;
        ~RemoveAfter() { QFile::remove(path); }
    } cleanup{path};
    {
        QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
        s.remove(QStringLiteral("DBPath"));
    }
    TfrmYhdl w;
    w.show();
    ASSERT_EQ(w.pathEdit()->text(), path);

    // Cancelling the offer builds nothing and stays at the login.
    test::onModal<app::TfrmNewDb>([](app::TfrmNewDb* d) { d->cancelButton()->click(); });
    w.loginButton()->click();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(app::Session::hasDatabase());

    // An empty database with an administrator of the user's choice; mismatched confirmation first.
    test::onModal<app::TfrmNewDb>([](app::TfrmNewDb* d) {
        d->emptyChoice()->setChecked(true);
        d->loginEdit()->setText(QStringLiteral("boss"));
        d->passwordEdit()->setText(QStringLiteral("s3cret"));
        d->confirmEdit()->setText(QStringLiteral("s3cre"));
        d->createButton()->click();
        EXPECT_TRUE(d->isVisible());
        d->confirmEdit()->setText(QStringLiteral("s3cret"));
        d->createButton()->click();
    });
    w.loginButton()->click();
    ASSERT_TRUE(QFileInfo::exists(path));
    // After building, the login field holds the administrator chosen in the dialog, and the last
    // prompt names him.
    EXPECT_EQ(w.nameEdit()->text(), QStringLiteral("boss"));
    ASSERT_GE(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown().front().text, QStringLiteral("两次输入的密码不一致！"));
    EXPECT_TRUE(prompter.shown().back().text.contains(QStringLiteral("boss")));

    w.passwordEdit()->setText(QStringLiteral("s3cret"));
    w.loginButton()->click();
    EXPECT_TRUE(app::Session::hasDatabase());
    EXPECT_FALSE(w.isVisible()) << "logged in on the new database";
    // Closes the session database opened by this login before the cleanup removes the file.
    app::Session::closeDatabase();
}

TEST_F(LoginWindow, APasswordTheAdministratorGaveMustBeChangedBeforeGoingOn) {
    // Resetting sets a one-time password that the stored value marks as needing a change.
    ASSERT_TRUE(org::ResetPasswords(db(), {fixture().adminId()}, QStringLiteral("Temp-123")).ok);
    // He gives up the first time: he stays at the login and the password stays one-time.
    test::onModal<app::TfrmPwd>([](app::TfrmPwd* pwd) {
        // The old password field is disabled in this forced change.
        EXPECT_FALSE(pwd->oldEdit()->isEnabled());
        pwd->cancelButton()->click();
    });
    login(QStringLiteral("admin"), QStringLiteral("Temp-123"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(app::Session::loginUserId(), -1);
    const auto stored = [&] {
        return db()
            .scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"),
                    {fixture().adminId()})
            .toString();
    };
    // Cancelling the change leaves the stored value still marked for a change.
    EXPECT_TRUE(db::mustChangePassword(stored()));

    test::onModal<app::TfrmPwd>([](app::TfrmPwd* pwd) {
        pwd->newEdit()->setText(QStringLiteral("my-own-pw"));
        pwd->confirmEdit()->setText(QStringLiteral("my-own-pw"));
        pwd->changeButton()->click();
    });
    // The same one-time password now leads through the change dialog to an accepted login.
    login(QStringLiteral("admin"), QStringLiteral("Temp-123"));
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_TRUE(prompter.saw(QStringLiteral("密码修改成功！")));
    EXPECT_FALSE(db::mustChangePassword(stored()));
    EXPECT_TRUE(db::verifyPassword(stored(), QStringLiteral("my-own-pw")));
    // After the change only the new password verifies; the one-time password no longer does.
    EXPECT_FALSE(db::verifyPassword(stored(), QStringLiteral("Temp-123")));
}

TEST_F(LoginWindow, ADamagedFileIsRefusedWithAClearWarning) {
    if (fixture().isPostgres()) GTEST_SKIP() << "the server guards its own storage";
    const QString path = fixture().sqlitePath();
    // The fixture's connection is closed before the file's last page is damaged.
    fixture().close();
    ASSERT_TRUE(test::damageLastPage(path));
    login(QStringLiteral("admin"), QStringLiteral("Secret9"));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(app::Session::hasDatabase());
    ASSERT_EQ(prompter.shown().size(), 1u) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.shown()[0].icon, widgets::Prompter::Icon::Warning);
    EXPECT_TRUE(prompter.shown()[0].text.contains(QStringLiteral("数据库文件已损坏")))
        << prompter.shown()[0].text.toStdString();
}

TEST_F(LoginWindow, OnAServerWhoseLoginsAreRolesEachUserConnectsAsHimself) {
    if (!fixture().isPostgres()) GTEST_SKIP() << "server roles exist only on a PostgreSQL server";
    setup::security::install(db());
    setup::security::createRolesForExistingLogins(db());
    // The configuration built below names no user, so every connection must use the typed login's
    // own role.
    ASSERT_TRUE(org::ResetPasswords(db(), {fixture().adminId()}, QStringLiteral("Temp-123")));
    {
        // The configuration names the server and the database, no user and no password.
        QString server = fixture().pgConnInfo();
        // Removes the user entry from the connection text; simplified then collapses the leftover
        // blanks.
        server.remove(QRegularExpression(QStringLiteral("\\buser=\\S+")));
        QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("DB/Server"), server.simplified());
        s.sync();
    }
    // An unknown name gets the same message as a wrong password.
    login(QStringLiteral("nobody"), QStringLiteral("Temp-123"));
    EXPECT_TRUE(window_->isVisible());
    ASSERT_EQ(prompter.shown().size(), 1u) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("登录失败：用户名或密码错误！"));

    test::onModal<app::TfrmPwd>([](app::TfrmPwd* pwd) {
        pwd->newEdit()->setText(QStringLiteral("my-own-pw"));
        pwd->confirmEdit()->setText(QStringLiteral("my-own-pw"));
        pwd->changeButton()->click();
    });
    // The name differs in case from the admin login, yet it is accepted after the forced change.
    login(QStringLiteral("Admin"), QStringLiteral("Temp-123"));
    EXPECT_EQ(window_->result(), QDialog::Accepted);
    EXPECT_EQ(app::Session::loginUserId(), fixture().adminId());
    // The session's server user must be the admin's own role under the active tag, not a shared
    // login.
    EXPECT_EQ(app::Session::db().scalar(QStringLiteral("select session_user")).toString(),
              db::roles::roleName(db::roles::activeTag(db()), QStringLiteral("admin")));
    // The password is kept by the server role, so the table's password column is null.
    EXPECT_TRUE(db().scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"),
                            {fixture().adminId()})
                    .isNull())
        << "the server keeps the password; the table keeps none";
}
