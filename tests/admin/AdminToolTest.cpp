/*
 * Drives the built administration tool as a separate process against databases in a per-test
 * temporary directory, and checks its exit codes, output and the files it leaves. The fixture
 * finds the tool and skips each test when it is not there. It runs every command with the config
 * directory and database password set in the environment and collects stdout and stderr together.
 * The tests cover create, demo, check, backup, restore, reset-password and secure, on files and,
 * when ZELTA_TEST_PG is set, on a server. Exit code 1 is kept apart from other failures: the tests
 * expect it where check or restore reports a fault or refuses, where reset-password meets an
 * unknown login and where secure will not overwrite its list.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "DamagedFile.h"
#include "TestDatabase.h"
#include "app/Login.h"
#include "db/PasswordHash.h"
#include "db/ServerRoles.h"
#include "db/Database.h"
#include "db/Transaction.h"

// zelta-admin end to end: the built tool beside this test program (<build>/tools/zelta-admin).

using zelta::test::TestDatabase;

namespace {

// The tool is looked up in a tools folder beside the test program's directory. An empty string
// means it is absent or not executable.
QString toolPath() {
    const QString p = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/zelta-admin");
    return QFileInfo(p).isExecutable() ? QFileInfo(p).canonicalFilePath() : QString();
}

struct Result {
    // -1 marks a timeout or a crash, so such a run never passes as 0 or 1.
    int code = -1;
    QString out;
};

class AdminTool : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = toolPath();
        // Without the tool every test in this suite is skipped, not failed.
        if (tool_.isEmpty()) GTEST_SKIP() << "zelta-admin not built beside the tests";
        ASSERT_TRUE(dir_.isValid());
    }

    Result run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool's config points at the per-test temporary directory. The database password
        // comes from the test helper, so the tests can open the files the tool writes.
        env.insert(QStringLiteral("ZELTA_CONFIG_DIR"), dir_.path());
        env.insert(QStringLiteral("ZELTA_DB_PASSWORD"), TestDatabase::password());
        p.setProcessEnvironment(env);
        // The channels are merged so that assertions and failure messages see normal output and
        // errors alike.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool_, args);
        // The limit is three minutes. On timeout the process is killed and reaped, and an empty
        // Result with code -1 is returned.
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        // An abnormal exit counts as -1 whatever its exit code.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }

    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // Returns the SHA-256 of the whole file, used to show that a file was left untouched. It
    // returns an empty array when the file cannot be opened.
    static QByteArray digest(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    QString tool_;
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(AdminTool, CreateDemoAndCheckOnFiles) {
    const Result created = run({QStringLiteral("create"), file("new.db"), QStringLiteral("--admin-login"),
                                QStringLiteral("boss"), QStringLiteral("--admin-password"), QStringLiteral("s3cret")});
    ASSERT_EQ(created.code, 0) << created.out.toStdString();
    EXPECT_TRUE(created.out.contains(QStringLiteral("boss")));

    // An existing file is never overwritten, by either command.
    const QByteArray before = digest(file("new.db"));
    // Both refusals are compared with the digest taken before them, so a refused run that still
    // wrote to the file would be caught.
    const Result again = run({QStringLiteral("create"), file("new.db"), QStringLiteral("--admin-login"), QStringLiteral("x"),
                              QStringLiteral("--admin-password"), QStringLiteral("y")});
    EXPECT_NE(again.code, 0) << again.out.toStdString();
    const Result demoOver = run({QStringLiteral("demo"), file("new.db")});
    EXPECT_NE(demoOver.code, 0) << demoOver.out.toStdString();
    EXPECT_EQ(digest(file("new.db")), before);

    const Result demo = run({QStringLiteral("demo"), file("demo.db")});
    ASSERT_EQ(demo.code, 0) << demo.out.toStdString();
    // The demo output lists both demo logins with their passwords.
    EXPECT_TRUE(demo.out.contains(QStringLiteral("demo login: admin / admin123"))) << demo.out.toStdString();
    EXPECT_TRUE(demo.out.contains(QStringLiteral("demo login: E0002 / 123456"))) << demo.out.toStdString();

    for (const char* name : {"new.db", "demo.db"}) {
        const Result checked = run({QStringLiteral("check"), file(name)});
        EXPECT_EQ(checked.code, 0) << name << "\n" << checked.out.toStdString();
    }

    // A corrupted copy: check names the fault and exits 1.
    ASSERT_TRUE(QFile::copy(file("demo.db"), file("broken.db")));
    {
        auto db = zelta::db::Database::openSqlite(file("broken.db"), TestDatabase::password());
        // Two separate faults are planted. E0002's level-1 unit in EmpSys is replaced by the
        // lowest-id level-1 unit, and every suspended employee (E_State=1) is given a login.
        db->exec(QStringLiteral("update EmpSys set ES_1=(select min(ST_ID) from SysTree where ST_IDClass=1 and ST_NowLevel=1) "
                                "where E_ID=(select E_ID from Employee where E_Num='E0002')"));
        db->exec(QStringLiteral("insert into UserTable(E_ID,U_Name) select E_ID,E_Num from Employee where E_State=1"));
    }
    const Result broken = run({QStringLiteral("check"), file("broken.db")});
    // check reports faults with exit code 1 and names both the employee and the message about
    // suspended staff still having logins.
    EXPECT_EQ(broken.code, 1) << broken.out.toStdString();
    EXPECT_TRUE(broken.out.contains(QStringLiteral("E0002"))) << broken.out.toStdString();
    EXPECT_TRUE(broken.out.contains(QStringLiteral("待岗员工仍有登录"))) << broken.out.toStdString();

    // A missing file is an error, not a clean bill of health.
    const Result missing = run({QStringLiteral("check"), file("missing.db")});
    // The code must be neither 0 nor 1, so a missing file looks neither like a clean check nor
    // like a list of faults.
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.code, 1);
}

TEST_F(AdminTool, DemoAndCheckOnPostgres) {
    if (qEnvironmentVariableIsEmpty("ZELTA_TEST_PG")) GTEST_SKIP() << "ZELTA_TEST_PG not set";
    // An empty server database for the tool to lay out.
    TestDatabase t(TestDatabase::Empty);
    const Result demo = run({QStringLiteral("demo"), QStringLiteral("--pg"), t.pgConnInfo()});
    ASSERT_EQ(demo.code, 0) << demo.out.toStdString();
    EXPECT_TRUE(demo.out.contains(QStringLiteral("demo login: admin / admin123")));
    // Every demo login is a server role and logs in with its demo password.
    const auto admin = zelta::db::Database::openPostgres(
        zelta::db::roles::connInfoForLogin(t.pgConnInfo(), QStringLiteral("admin")), QStringLiteral("admin123"));
    // The admin server role connects with the demo password, and the application's login check
    // accepts the same pair.
    EXPECT_TRUE(zelta::app::CheckLogin(*admin, QStringLiteral("admin"), QStringLiteral("admin123")).passed());
    EXPECT_EQ(t.db().scalar(QStringLiteral("select count(*) from UserTable where U_Pwd is not null")).toInt(), 0)
        << "the server keeps the passwords, the table none";
    const Result again = run({QStringLiteral("demo"), QStringLiteral("--pg"), t.pgConnInfo()});
    // A second demo on the same server must be refused.
    EXPECT_NE(again.code, 0) << "a laid-out database is not laid out twice";

    const Result clean = run({QStringLiteral("check"), QStringLiteral("--pg"), t.pgConnInfo()});
    EXPECT_EQ(clean.code, 0) << clean.out.toStdString();
    // Removes the set's net-pay total item (EAI_Type=-3, named 实发合计 in the demo data), which check
    // must then report by name.
    t.db().exec(QStringLiteral("delete from ExamAccItems where EAI_Type=-3"));
    const Result broken = run({QStringLiteral("check"), QStringLiteral("--pg"), t.pgConnInfo()});
    EXPECT_EQ(broken.code, 1) << broken.out.toStdString();
    EXPECT_TRUE(broken.out.contains(QStringLiteral("实发合计"))) << broken.out.toStdString();
}

TEST_F(AdminTool, FilesAreTheOwnersAndAKilledBuildLeavesNothingInTheWay) {
    // The password's blanks follow the login's rule; the file is readable by its owner only.
    const Result created = run({QStringLiteral("create"), file("new.db"), QStringLiteral("--admin-login"),
                                QStringLiteral("boss"), QStringLiteral("--admin-password"), QStringLiteral(" pw1 ")});
    ASSERT_EQ(created.code, 0) << created.out.toStdString();
    const QFileDevice::Permissions perms = QFile::permissions(file("new.db"));
    // The owner can read and write, and group and others get nothing. On failure the raw
    // permission bits print in hex.
    EXPECT_TRUE(perms & QFileDevice::ReadOwner && perms & QFileDevice::WriteOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther))
        << std::hex << int(perms);
    {
        auto db = zelta::db::Database::openSqlite(file("new.db"), TestDatabase::password());
        const QString stored =
            db->scalar(QStringLiteral("select U_Pwd from UserTable where U_Name='boss'")).toString();
        // The plain pw1 matches, so the blanks around " pw1 " were trimmed before hashing.
        EXPECT_TRUE(zelta::db::verifyPassword(stored, QStringLiteral("pw1")));
    }
    const Result blank = run({QStringLiteral("create"), file("blank.db"), QStringLiteral("--admin-login"),
                              QStringLiteral("boss"), QStringLiteral("--admin-password"), QStringLiteral("   ")});
    // A password of only blanks trims to nothing. It is rejected with code 2, and no file is made.
    EXPECT_EQ(blank.code, 2) << blank.out.toStdString();
    EXPECT_FALSE(QFile::exists(file("blank.db")));

    // A demo killed half-way leaves no file at its path; the same command then succeeds.
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELTA_CONFIG_DIR"), dir_.path());
        env.insert(QStringLiteral("ZELTA_DB_PASSWORD"), TestDatabase::password());
        p.setProcessEnvironment(env);
        p.start(tool_, {QStringLiteral("demo"), file("demo.db")});
        ASSERT_TRUE(p.waitForStarted());
        // Wait for the build to be under way (its temporary file exists), then kill it.
        QDeadlineTimer deadline(20000);
        bool building = false;
        // Polls every 5 ms for up to 20 s. It stops once the hidden build file appears, the
        // process ends or the time runs out.
        while (!deadline.hasExpired() && p.state() == QProcess::Running && !building) {
            // QDir::Hidden is needed because the build file's name starts with a dot.
            building = !QDir(dir_.path()).entryList({QStringLiteral(".demo.db.building-*")}, QDir::Hidden | QDir::Files).isEmpty();
            QThread::msleep(5);
        }
        p.kill();
        p.waitForFinished();
        // This is only asserted when the build was caught under way. A build that finished first
        // says nothing about a kill half-way.
        if (building) EXPECT_FALSE(QFile::exists(file("demo.db"))) << "a half-made file was left at the path";
    }
    // A fresh demo on the same path must succeed despite the killed run's leftovers.
    const Result demo = run({QStringLiteral("demo"), file("demo.db")});
    ASSERT_EQ(demo.code, 0) << demo.out.toStdString();
    EXPECT_EQ(run({QStringLiteral("check"), file("demo.db")}).code, 0);
    // ...and the killed build's hidden files (its process is gone) are cleared away.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral(".*building*")}, QDir::Hidden | QDir::Files),
              QStringList());
}

TEST_F(AdminTool, CheckRunsTheEnginesIntegrityCheckFirst) {
    const Result demo = run({QStringLiteral("demo"), file("demo.db")});
    ASSERT_EQ(demo.code, 0) << demo.out.toStdString();
    // damageLastPage corrupts the demo file. check must then exit 1 and print an "integrity: "
    // line that mentions damage.
    ASSERT_TRUE(zelta::test::damageLastPage(file("demo.db")));
    const Result checked = run({QStringLiteral("check"), file("demo.db")});
    EXPECT_EQ(checked.code, 1) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("integrity: "))) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("damaged"))) << checked.out.toStdString();
}

// backup and restore end to end: the backup passes "check"; a damaged backup is refused and
// leaves the database as it was; a sound one replaces it and the replaced file is kept.
TEST_F(AdminTool, BackupAndRestoreOnFiles) {
    ASSERT_EQ(run({QStringLiteral("demo"), file("demo.db")}).code, 0);
    const Result backup = run({QStringLiteral("backup"), file("demo.db"), file("copy.db")});
    ASSERT_EQ(backup.code, 0) << backup.out.toStdString();
    EXPECT_TRUE(backup.out.contains(QStringLiteral("checked"))) << backup.out.toStdString();
    // The copy is readable by neither group nor others.
    EXPECT_EQ(QFile::permissions(file("copy.db")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_EQ(run({QStringLiteral("check"), file("copy.db")}).code, 0);
    // A second backup to the same target is refused.
    EXPECT_NE(run({QStringLiteral("backup"), file("demo.db"), file("copy.db")}).code, 0);  // never overwritten
    // With no target, the backup goes into a demo.db.backups folder beside the database, and the
    // output names its path.
    const Result intoFolder = run({QStringLiteral("backup"), file("demo.db")});
    ASSERT_EQ(intoFolder.code, 0) << intoFolder.out.toStdString();
    EXPECT_TRUE(intoFolder.out.contains(file("demo.db.backups"))) << intoFolder.out.toStdString();

    {
        auto db = zelta::db::Database::openSqlite(file("demo.db"), TestDatabase::password());
        // Renames the root entry so that demo.db differs from copy.db. The digest taken next
        // records this state.
        db->exec(QStringLiteral("update SysTree set ST_Info='改名' where ST_IDClass=0"));
    }
    const QByteArray changed = digest(file("demo.db"));
    QFile::copy(file("copy.db"), file("damaged.db"));
    ASSERT_TRUE(zelta::test::damageLastPage(file("damaged.db")));
    // Restoring a damaged backup fails with 1 and leaves demo.db byte for byte as it was.
    const Result refused = run({QStringLiteral("restore"), file("damaged.db"), file("demo.db")});
    EXPECT_EQ(refused.code, 1) << refused.out.toStdString();
    EXPECT_EQ(digest(file("demo.db")), changed);

    const Result restored = run({QStringLiteral("restore"), file("copy.db"), file("demo.db")});
    ASSERT_EQ(restored.code, 0) << restored.out.toStdString();
    // The output reports where the replaced file was kept.
    EXPECT_TRUE(restored.out.contains(QStringLiteral("kept as"))) << restored.out.toStdString();
    EXPECT_EQ(digest(file("demo.db")), digest(file("copy.db")));
    EXPECT_EQ(run({QStringLiteral("check"), file("demo.db")}).code, 0);
    // The replaced database sits in the backups folder under a *_replaced.db name and matches the
    // state from before the restore.
    const QStringList kept = QDir(file("demo.db.backups")).entryList({QStringLiteral("*_replaced.db")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(digest(QDir(file("demo.db.backups")).filePath(kept.at(0))), changed);
}

TEST_F(AdminTool, ResetPasswordRescuesALockedOutAdministrator) {
    const Result created = run({QStringLiteral("create"), file("new.db"), QStringLiteral("--admin-login"),
                                QStringLiteral("boss"), QStringLiteral("--admin-password"), QStringLiteral("forgotten")});
    ASSERT_EQ(created.code, 0) << created.out.toStdString();
    // The login is given as BOSS but was created as boss. The lookup ignores case, and the output
    // echoes the name as given.
    const Result reset = run({QStringLiteral("reset-password"), file("new.db"), QStringLiteral("--login"), QStringLiteral("BOSS")});
    ASSERT_EQ(reset.code, 0) << reset.out.toStdString();
    const QString marker = QStringLiteral("one-time password for BOSS: ");
    ASSERT_TRUE(reset.out.contains(marker)) << reset.out.toStdString();
    // Takes the ten characters after the marker as the password, so this relies on one-time
    // passwords being ten characters long.
    const QString password = reset.out.mid(reset.out.indexOf(marker) + marker.size(), 10);
    auto db = zelta::db::Database::openSqlite(file("new.db"), TestDatabase::password());
    const QString stored = db->scalar(QStringLiteral("select U_Pwd from UserTable where U_Name='boss'")).toString();
    EXPECT_TRUE(zelta::db::verifyPassword(stored, password));
    // The new hash carries the must-change mark, and the forgotten password no longer verifies.
    EXPECT_TRUE(zelta::db::mustChangePassword(stored));
    EXPECT_FALSE(zelta::db::verifyPassword(stored, QStringLiteral("forgotten")));

    const Result unknown = run({QStringLiteral("reset-password"), file("new.db"), QStringLiteral("--login"), QStringLiteral("nobody")});
    // An unknown login exits 1 and names the login in the output.
    EXPECT_EQ(unknown.code, 1) << unknown.out.toStdString();
    EXPECT_TRUE(unknown.out.contains(QStringLiteral("nobody")));
}

TEST_F(AdminTool, SecureGivesAnOlderServerDatabaseItsRolesAndOneTimePasswords) {
    if (qEnvironmentVariableIsEmpty("ZELTA_TEST_PG")) GTEST_SKIP() << "ZELTA_TEST_PG not set";
    TestDatabase t;  // made the old way: logins with hashes in the table, no roles
    // Inside a transaction, gives the administrator an old-style stored hash, which is the state
    // secure has to convert.
    zelta::db::inTransaction(t.db(), [&] {
        t.db().exec(QStringLiteral("update UserTable set U_Pwd=? where E_ID=?"),
                    {zelta::db::hashPassword(QStringLiteral("old-pw")), t.adminId()});
    });
    const QStringList secure = {QStringLiteral("secure"), QStringLiteral("--pg"), t.pgConnInfo(),
                                QStringLiteral("--passwords"), file("passwords.txt")};
    const Result done = run(secure);
    ASSERT_EQ(done.code, 0) << done.out.toStdString();
    // One login gets a role. Its one-time password goes into the list file, which group and others
    // cannot read.
    EXPECT_TRUE(done.out.contains(QStringLiteral("server roles for 1 login(s)"))) << done.out.toStdString();
    EXPECT_EQ(QFileInfo(file("passwords.txt")).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile list(file("passwords.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list holds one line: the login and its password, separated by a tab.
    const QStringList line = QString::fromUtf8(list.readAll()).trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(line.size(), 2);
    EXPECT_EQ(line.at(0), QStringLiteral("admin"));

    // The administrator logs in as his role with the one-time password and must change it.
    const auto admin = zelta::db::Database::openPostgres(
        zelta::db::roles::connInfoForLogin(t.pgConnInfo(), QStringLiteral("admin")), line.at(1));
    const auto check = zelta::app::CheckLogin(*admin, QStringLiteral("admin"), line.at(1));
    EXPECT_TRUE(check.passed());
    EXPECT_TRUE(check.mustChange);
    // Once the server role holds the password, U_Pwd is reduced to "!".
    EXPECT_EQ(t.db().scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {t.adminId()}).toString(),
              QStringLiteral("!"))
        << "the old hash is gone";

    // The list is never overwritten; without one, running again changes nothing.
    EXPECT_EQ(run(secure).code, 1);
    // Without a list file, secure exits 0 and leaves the one-time password in force, still marked
    // for change.
    const Result again = run({QStringLiteral("secure"), QStringLiteral("--pg"), t.pgConnInfo()});
    EXPECT_EQ(again.code, 0) << again.out.toStdString();
    EXPECT_TRUE(zelta::app::CheckLogin(*admin, QStringLiteral("admin"), line.at(1)).mustChange);
}
