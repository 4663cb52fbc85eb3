/*
 * Tests database-file creation: the rule for administrator credentials, and what
 * createDatabaseFile leaves on disk. Credential cases go through adminCredentialsProblem, where an
 * empty result means accepted. The NewDatabaseFile fixture gives each test its own temporary
 * directory and can list hidden ".*.building-*" files. The tests require those files to be gone
 * after both success and refusal. Created files are reopened with the test password and checked
 * through CheckLogin.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestDatabase.h"
#include "app/Login.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "setup/NewDatabase.h"

using namespace zelta;
using zelta::test::TestDatabase;

namespace {

TEST(NewDatabase, AdministratorCredentialsFollowTheLoginWindowsRule) {
    struct Case {
        const char* login;
        const char* password;
        bool accepted;
    };
    // Rejected forms are an empty or blank login, a login with a leading blank, an empty password,
    // a password with blanks at either end, and a login over 20 characters. The non-ASCII pair
    // shows that such characters are accepted.
    const Case cases[] = {
        {"boss", "s3cret", true},
        {"老板", "密码123", true},
        {"", "s3cret", false},
        {"   ", "s3cret", false},
        {" boss", "s3cret", false},
        {"boss", "", false},
        {"boss", " pw1 ", false},  // the login window would trim these blanks away
        {"boss", "pw1 ", false},
        {"abcdefghijklmnopqrstu", "pw", false},  // 21 characters: the login box takes 20
    };
    for (const Case& c : cases) {
        const QString problem =
            setup::adminCredentialsProblem(QString::fromUtf8(c.login), QString::fromUtf8(c.password));
        // The case's strings and the returned reason go into the failure message, so a failing
        // case identifies itself.
        EXPECT_EQ(problem.isEmpty(), c.accepted) << c.login << " / " << c.password << ": " << problem.toStdString();
    }
}

// dir_ is removed with its contents when the fixture is destroyed, so each test starts from an
// empty directory.
class NewDatabaseFile : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QStringList leftovers() const {
        // QDir::Hidden is needed because the pattern starts with a dot, which marks the file as
        // hidden on Unix-like systems.
        return QDir(dir_.path()).entryList({QStringLiteral(".*.building-*")}, QDir::Files | QDir::Hidden);
    }
    QTemporaryDir dir_;
};

TEST_F(NewDatabaseFile, EmptyDatabaseIsPrivateCompleteAndItsAdministratorLogsIn) {
    // The Empty kind takes the administrator login, password and company name explicitly.
    const setup::NewDatabaseResult r = setup::createDatabaseFile(
        {path("new.db"), TestDatabase::password(), setup::NewDatabaseKind::Empty, QStringLiteral("boss"),
         QStringLiteral("s3cret"), QStringLiteral("测试公司")});
    ASSERT_TRUE(QFileInfo::exists(path("new.db")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(',').toStdString();
    // Masks out the owner bits; the remaining group and other read/write bits must all be clear.
    EXPECT_EQ(QFile::permissions(path("new.db")) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                                    QFile::WriteOther),
              QFile::Permissions());
    // Exactly one login line is reported, and it begins with the administrator login.
    ASSERT_EQ(r.logins.size(), 1);
    EXPECT_TRUE(r.logins.first().startsWith(QStringLiteral("boss")));

    auto d = db::Database::openSqlite(path("new.db"), TestDatabase::password());
    const app::LoginCheck ok = app::CheckLogin(*d, QStringLiteral("boss"), QStringLiteral("s3cret"));
    EXPECT_TRUE(ok.passed());
    // A password chosen at creation does not force a change at first login.
    EXPECT_FALSE(ok.mustChange);
    EXPECT_FALSE(app::CheckLogin(*d, QStringLiteral("boss"), QStringLiteral("wrong")).passed());
    // The company name is written as exactly one SysTree node.
    EXPECT_EQ(d->scalar(QStringLiteral("select count(*) from SysTree where ST_Info=?"), {QStringLiteral("测试公司")})
                  .toInt(),
              1);
}

TEST_F(NewDatabaseFile, RefusedRequestsLeaveNothingBehind) {
    // An existing file stays as it is; bad credentials create nothing.
    {
        QFile f(path("taken.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // An existing target makes creation throw DbError instead of overwriting, even for the Demo
    // kind, which needs no credentials.
    EXPECT_THROW(setup::createDatabaseFile({path("taken.db"), TestDatabase::password(), setup::NewDatabaseKind::Demo,
                                            {}, {}, {}}),
                 db::DbError);
    QFile f(path("taken.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));

    // A padded password fails the credential rule, so creation throws before any file or building
    // leftover appears.
    EXPECT_THROW(setup::createDatabaseFile({path("bad.db"), TestDatabase::password(), setup::NewDatabaseKind::Empty,
                                            QStringLiteral("boss"), QStringLiteral(" pw "), {}}),
                 db::DbError);
    EXPECT_FALSE(QFileInfo::exists(path("bad.db")));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(NewDatabaseFile, DemoDatabaseCarriesTheDocumentedLogins) {
    // The target's subfolder does not exist yet. The Demo kind is given empty credential fields
    // and reports its own logins instead.
    const setup::NewDatabaseResult r = setup::createDatabaseFile(
        {path("sub/demo.db"), TestDatabase::password(), setup::NewDatabaseKind::Demo, {}, {}, {}});
    EXPECT_TRUE(QFileInfo::exists(path("sub/demo.db"))) << "the missing folder is made";
    // The reported logins must include the pair "admin / admin123", which must then actually pass
    // CheckLogin.
    EXPECT_TRUE(r.logins.join('\n').contains(QStringLiteral("admin / admin123"))) << r.logins.join('\n').toStdString();
    auto d = db::Database::openSqlite(path("sub/demo.db"), TestDatabase::password());
    EXPECT_TRUE(app::CheckLogin(*d, QStringLiteral("admin"), QStringLiteral("admin123")).passed());
}

}  // namespace
