#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

#include "AppTestData.h"
#include "app/Login.h"
#include "app/LoginThrottle.h"
#include "org/Permissions.h"
#include "db/PasswordHash.h"
#include "support/TestDatabase.h"

using namespace zelta;
using app::ChangePassword;
using app::CheckLogin;
using app::PasswordChange;

namespace {

QString storedPassword(db::Database& db, qint64 eId) {
    return db.scalar(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {eId}).toString();
}

}  // namespace

TEST(CheckLogin, NameIsCaseBlindAndTrimmedPasswordIsExact) {
    test::TestDatabase t;
    org::setPassword(t.db(), t.adminId(), QStringLiteral("Secret9"));
    const qint64 other =
        test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    org::setPassword(t.db(), other, QStringLiteral("123456"));

    struct Case {
        const char* name;
        const char* password;
        qint64 expected;
    };
    const Case cases[] = {
        {"admin", "Secret9", t.adminId()},
        {"ADMIN", "Secret9", t.adminId()},
        {"  admin  ", "Secret9", t.adminId()},
        {"e0002", "123456", other},
        {"admin", "secret9", -1},   // password letter case counts
        {"admin", " Secret9 ", t.adminId()},  // blanks around a password are never part of it
        {"admin", "123456", -1},    // another user's password
        {"admin", "", -1},
        {"nobody", "Secret9", -1},
        {"admin' or '1'='1", "Secret9", -1},
    };
    for (const Case& c : cases) {
        const auto r = CheckLogin(t.db(), QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(r.eId, c.expected) << c.name << " / " << c.password;
        EXPECT_FALSE(r.mustChange) << c.name;
        EXPECT_FALSE(r.noPassword) << c.name;
        EXPECT_TRUE(r.errorText.isEmpty());
    }
}

TEST(CheckLogin, AnAccountWithoutPasswordCannotLogIn) {
    test::TestDatabase t;  // the fixture's admin has no password (null)
    for (const char* stored : {"null", "''"}) {
        t.db().exec(QStringLiteral("update UserTable set U_Pwd=%1 where E_ID=?").arg(QString::fromLatin1(stored)),
                    {t.adminId()});
        for (const QString& typed : {QString(), QStringLiteral("x")}) {
            const auto r = CheckLogin(t.db(), QStringLiteral("admin"), typed);
            EXPECT_EQ(r.eId, -1) << stored;
            EXPECT_TRUE(r.noPassword) << stored;
        }
    }
    EXPECT_EQ(app::noPasswordMessage(), QStringLiteral("登录失败：该账号尚未设置密码，请向系统管理员索取初始密码！"));
}

TEST(CheckLogin, AnAdministratorsPasswordLogsInOnceAndMustBeChanged) {
    test::TestDatabase t;
    const qint64 other = test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    ASSERT_TRUE(org::ResetPasswords(t.db(), {t.adminId(), other}, QStringLiteral(" Temp-123 ")).ok);
    for (const char* login : {"admin", "E0002"}) {
        const auto r = CheckLogin(t.db(), QString::fromLatin1(login), QStringLiteral("Temp-123"));
        EXPECT_TRUE(r.passed()) << login;
        EXPECT_TRUE(r.mustChange) << login;
    }
    // Changing it ends the one-time state.
    ASSERT_TRUE(ChangePassword(t.db(), other, QStringLiteral("Temp-123"), QStringLiteral("mine"),
                               QStringLiteral("mine"))
                    .ok());
    const auto r = CheckLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("mine"));
    EXPECT_TRUE(r.passed());
    EXPECT_FALSE(r.mustChange);
    // A blank password is refused; an employee without a login is named.
    EXPECT_FALSE(org::ResetPasswords(t.db(), {other}, QStringLiteral("  ")).ok);
    t.db().exec(QStringLiteral("delete from UserTable where E_ID=?"), {other});
    const db::Outcome skipped = org::ResetPasswords(t.db(), {t.adminId(), other}, QStringLiteral("x1"));
    EXPECT_TRUE(skipped.ok);
    EXPECT_TRUE(skipped.message.contains(QStringLiteral("张三"))) << skipped.message.toStdString();
}

// An unknown name must not be told from a known one by how fast it is refused.
TEST(CheckLogin, UnknownAccountsTakeAsLongAsWrongPasswords) {
    test::TestDatabase t;
    org::setPassword(t.db(), t.adminId(), QStringLiteral("Secret9"));
    // An account whose password was never set takes the third path.
    test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    t.db().exec(QStringLiteral("update UserTable set U_Pwd=null where U_Name='E0002'"));
    // The hash's own time is measured here, not the waits after repeated failures.
    app::LoginThrottle unthrottled({.freeFailures = 1000});
    const auto timed = [&](const QString& name) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(CheckLogin(t.db(), name, QStringLiteral("wrong"), unthrottled).eId, -1);
        return clock.nsecsElapsed();
    };
    timed(QStringLiteral("nobody"));  // the dummy hash is made once per run
    // The three are tried in turns, so that a busy spell of the machine falls on all of them;
    // the fastest try of each is its own work, which other load can only add to. On a busy
    // machine more rounds bring the fastest tries down to that work; a path that skips the
    // hash stays a hundred times faster however many rounds are run.
    qint64 known = std::numeric_limits<qint64>::max(), unknown = known, noPassword = known;
    const auto alike = [&] { return unknown > known / 3 && noPassword > known / 3; };
    for (int round = 0; round < 30 && (round < 5 || !alike()); ++round) {
        known = std::min(known, timed(QStringLiteral("admin")));
        unknown = std::min(unknown, timed(QStringLiteral("nobody")));
        noPassword = std::min(noPassword, timed(QStringLiteral("E0002")));
    }
    EXPECT_GT(unknown, known / 3) << "known " << known << " ns, unknown " << unknown << " ns";
    EXPECT_GT(noPassword, known / 3) << "known " << known << " ns, no password " << noPassword << " ns";
}

TEST(LoginThrottle, WaitsGrowAfterAFewFailuresUpToTheCap) {
    const app::LoginThrottle throttle;
    const std::pair<int, qint64> cases[] = {{0, 0},    {3, 0},     {4, 1000},   {5, 2000},   {6, 4000},
                                            {8, 16000}, {9, 30000}, {10, 30000}, {1000, 30000}};
    for (const auto& [failures, wait] : cases) EXPECT_EQ(throttle.waitAfter(failures), wait) << failures;
}

// A clock of its own that the waits move on, so no test sleeps.
struct FakeTime {
    qint64 now = 0;
    qint64 slept = 0;
    app::LoginThrottle throttle{{}, [this] { return now; }, [this](qint64 ms) {
                                    slept += ms;
                                    now += ms;
                                }};
};

TEST(CheckLogin, GuessingSlowsDownPerLoginAndTheRightPasswordStillWorks) {
    test::TestDatabase t;
    org::setPassword(t.db(), t.adminId(), QStringLiteral("Secret9"));
    const qint64 other = test::addEmployeeWithLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("张三"));
    org::setPassword(t.db(), other, QStringLiteral("123456"));
    FakeTime time;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("x"), time.throttle).passed());
    EXPECT_EQ(time.slept, 0) << "a few mistakes cost nothing";
    for (int i = 0; i < 9; ++i) CheckLogin(t.db(), QStringLiteral(" ADMIN"), QStringLiteral("x"), time.throttle);
    // The fourth try is free too; then 1 + 2 + 4 + 8 + 16 seconds, and 30 for each further try.
    EXPECT_EQ(time.slept, (31 + 3 * 30) * 1000LL);
    // Another login is not held up by them.
    const qint64 before = time.slept;
    EXPECT_TRUE(CheckLogin(t.db(), QStringLiteral("E0002"), QStringLiteral("123456"), time.throttle).passed());
    EXPECT_EQ(time.slept, before);
    // The right password still lets the user in, after the wait; then the count starts anew.
    EXPECT_EQ(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("Secret9"), time.throttle).eId, t.adminId());
    EXPECT_EQ(time.slept, before + 30000);
    EXPECT_EQ(time.throttle.failures(app::LoginThrottle::key(t.db().describe(), QStringLiteral("admin"))), 0);
    // Failures left alone for a quarter of an hour are forgotten.
    for (int i = 0; i < 5; ++i) CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("x"), time.throttle);
    time.now += 15 * 60 * 1000;
    const qint64 rested = time.slept;
    EXPECT_TRUE(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("Secret9"), time.throttle).passed());
    EXPECT_EQ(time.slept, rested);
}

TEST(LoginThrottle, AFloodOfNamesStaysBounded) {
    FakeTime time;
    app::LoginThrottle small({.maxEntries = 100}, [&] { return time.now; });
    for (int i = 0; i < 1000; ++i) {
        ++time.now;
        small.failed(QStringLiteral("name %1").arg(i));
    }
    for (int i = 0; i < 5; ++i) small.failed(QStringLiteral("target"));
    EXPECT_GT(small.waitMs(QStringLiteral("target")), 0);
    int kept = 0;
    for (int i = 0; i < 1000; ++i) kept += small.failures(QStringLiteral("name %1").arg(i)) > 0;
    EXPECT_LE(kept, 100);
    EXPECT_EQ(small.failures(QStringLiteral("name 999")), 1) << "the freshest stay";
}

TEST(CheckLogin, FailureOfTheCheckIsReportedAndRefuses) {
    test::TestDatabase t;
    t.db().exec(QStringLiteral("drop view V_User"));
    t.db().exec(QStringLiteral("drop table UserTable"));
    const auto r = CheckLogin(t.db(), QStringLiteral("admin"), QString());
    EXPECT_EQ(r.eId, -1);
    EXPECT_TRUE(r.errorText.startsWith(QStringLiteral("登录检测失败：")))
        << r.errorText.toStdString();
    EXPECT_GT(r.errorText.size(), QStringLiteral("登录检测失败：").size());
}

TEST(ChangePassword, StoresAHashThatTheLoginAccepts) {
    test::TestDatabase t;
    org::setPassword(t.db(), t.adminId(), QStringLiteral("old-pw"));
    const auto r = ChangePassword(t.db(), t.adminId(), QStringLiteral("old-pw"),
                                  QStringLiteral("new-pw"), QStringLiteral("new-pw"));
    EXPECT_EQ(r.result, PasswordChange::Changed);
    EXPECT_EQ(r.message, QStringLiteral("密码修改成功！"));
    const QString stored = storedPassword(t.db(), t.adminId());
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("new-pw")));
    EXPECT_EQ(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("new-pw")).eId,
              t.adminId());
    EXPECT_EQ(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("old-pw")).eId, -1);
}

TEST(ChangePassword, RefusalsLeaveTheOldPassword) {
    test::TestDatabase t;
    org::setPassword(t.db(), t.adminId(), QStringLiteral("old-pw"));
    const QString before = storedPassword(t.db(), t.adminId());
    struct Case {
        const char* oldPw;
        const char* newPw;
        const char* confirm;
        PasswordChange::Result result;
        const char* message;
    };
    const Case cases[] = {
        {"old-pw", "abc", "abd", PasswordChange::ConfirmMismatch,
         "修改失败：新密码和确认密码不一致！"},
        {"wrong", "abc", "abc", PasswordChange::WrongOldPassword, "修改失败：旧密码错误！"},
        {"", "abc", "abc", PasswordChange::WrongOldPassword, "修改失败：旧密码错误！"},
        {"old-pw", "", "", PasswordChange::EmptyPassword, "修改失败：新密码不能为空！"},
        {"old-pw", "   ", " ", PasswordChange::EmptyPassword, "修改失败：新密码不能为空！"},
    };
    for (const Case& c : cases) {
        const auto r = ChangePassword(t.db(), t.adminId(), QString::fromUtf8(c.oldPw),
                                      QString::fromUtf8(c.newPw), QString::fromUtf8(c.confirm));
        EXPECT_EQ(r.result, c.result) << c.oldPw << "/" << c.newPw << "/" << c.confirm;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(storedPassword(t.db(), t.adminId()), before);
    }
}

TEST(ChangePassword, BlanksAroundTheNewPasswordDoNotLockTheUserOut) {
    test::TestDatabase t;
    // The user's own password after the one the administrator gave.
    ASSERT_TRUE(org::ResetPasswords(t.db(), {t.adminId()}, QStringLiteral("Temp-1")).ok);
    const auto r = ChangePassword(t.db(), t.adminId(), QStringLiteral("Temp-1"), QStringLiteral(" pw 1 "),
                                  QStringLiteral("pw 1"));
    ASSERT_EQ(r.result, PasswordChange::Changed) << r.message.toStdString();
    // The login window trims what is typed, so the stored password must be the trimmed one.
    EXPECT_EQ(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("pw 1")).eId, t.adminId());
    EXPECT_EQ(ChangePassword(t.db(), t.adminId(), QStringLiteral(" pw 1 "), QStringLiteral("x2"),
                             QStringLiteral("x2"))
                  .result,
              PasswordChange::Changed);
}

TEST(ChangePassword, UnknownUserFails) {
    test::TestDatabase t;
    const auto r =
        ChangePassword(t.db(), 987654, QString(), QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_EQ(r.result, PasswordChange::Failed);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("修改失败：")));
}
