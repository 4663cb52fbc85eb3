#include <gtest/gtest.h>

#include "AppTestData.h"
#include "app/Login.h"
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
        {"admin", "Secret9 ", -1},  // the window trims; the check compares what it is given
        {"admin", "123456", -1},    // another user's password
        {"admin", "", -1},
        {"nobody", "Secret9", -1},
        {"admin' or '1'='1", "Secret9", -1},
    };
    for (const Case& c : cases) {
        const auto r = CheckLogin(t.db(), QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        EXPECT_EQ(r.eId, c.expected) << c.name << " / " << c.password;
        EXPECT_FALSE(r.passwordMissing) << c.name;
        EXPECT_TRUE(r.errorText.isEmpty());
    }
}

TEST(CheckLogin, AccountWithoutPasswordPassesOnlyEmptyAndSaysSo) {
    test::TestDatabase t;  // the fixture's admin has no password (null)
    auto r = CheckLogin(t.db(), QStringLiteral("admin"), QString());
    EXPECT_EQ(r.eId, t.adminId());
    EXPECT_TRUE(r.passwordMissing);
    EXPECT_EQ(CheckLogin(t.db(), QStringLiteral("admin"), QStringLiteral("x")).eId, -1);

    // An empty text is "no password" as well.
    t.db().exec(QStringLiteral("update UserTable set U_Pwd='' where E_ID=?"), {t.adminId()});
    r = CheckLogin(t.db(), QStringLiteral("admin"), QString());
    EXPECT_EQ(r.eId, t.adminId());
    EXPECT_TRUE(r.passwordMissing);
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
    // The first password of an account without one: the old password is empty.
    const auto r = ChangePassword(t.db(), t.adminId(), QString(), QStringLiteral(" pw 1 "),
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
