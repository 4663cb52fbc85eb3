/*
 * Checks how a login name becomes a server role and how the desktop builds its connection from it.
 * roles::databaseTag and roles::roleName form the role as the tag, a dot and the login, and hash
 * anything outside a small character set. serverConnectionFor either adds that role as the user of
 * a connection text or, when the text already names a user, keeps the text and the configured
 * password. isLoginRefusal sorts server messages into refusals of the login and other failures.
 */
#include <gtest/gtest.h>

#include "app/Login.h"
#include "db/ConnInfo.h"
#include "db/ServerRoles.h"

// How a login becomes a server role and how the desktop reaches the server with it.

namespace zelta::test {
namespace {

namespace roles = db::roles;

TEST(ServerRoles, NamesAreStableSafeAndApartPerDatabase) {
    struct Case {
        const char* database;
        const char* login;
        const char* role;  // "" when only its shape is checked
    };
    // Plain names are lower-cased and joined by a dot, so "ADMIN" on zelta gives the same role as
    // "admin", and the same login on another database gives a different role.
    const Case cases[] = {
        {"zelta", "admin", "zelta.admin"},
        {"zelta", "ADMIN", "zelta.admin"},  // logins ignore letter case
        {"zelta", "E_0012", "zelta.e_0012"},
        {"zelta_prod", "boss", "zelta_prod.boss"},
        {"other", "admin", "other.admin"},  // another database's admin is another role
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        EXPECT_EQ(roles::roleName(roles::databaseTag(QString::fromUtf8(c.database)), QString::fromUtf8(c.login)),
                  QString::fromUtf8(c.role));
    }
    // Anything else is hashed: only letters, digits, "_", "." and "#" reach a role name, and
    // it stays within the server's 63 bytes.
    const QString tag = roles::databaseTag(QStringLiteral("Zelta Prod-数据库"));
    // A database name with a space, a hyphen or Chinese letters becomes a hashed tag: "h" plus
    // twelve more characters, 13 in all.
    EXPECT_TRUE(tag.startsWith(QLatin1Char('h')));
    EXPECT_EQ(tag.size(), 13);
    for (const QString& login : {QStringLiteral("张三"), QStringLiteral("a b"), QStringLiteral("x\";drop role y;--"),
                                 QStringLiteral("name.with.dots"), QString(31, QLatin1Char('a'))}) {
        SCOPED_TRACE(login.toStdString());
        const QString role = roles::roleName(tag, login);
        EXPECT_TRUE(role.startsWith(tag + QStringLiteral(".#")));
        // A hashed role is the 13-byte tag, ".#" and a 24-character hash, 39 bytes in all,
        // whatever the length of the login.
        EXPECT_EQ(role.toUtf8().size(), 13 + 2 + 24);
        for (const QChar ch : role) EXPECT_TRUE(ch.isLetterOrNumber() || QStringLiteral("_.#").contains(ch));
    }
    // The hash is stable for one login and differs between two logins, so the same login always
    // reaches the same role.
    EXPECT_EQ(roles::roleName(tag, QStringLiteral("张三")), roles::roleName(tag, QStringLiteral("张三")));
    EXPECT_NE(roles::roleName(tag, QStringLiteral("张三")), roles::roleName(tag, QStringLiteral("李四")));
    // The group can be no login's role.
    EXPECT_EQ(roles::groupRole(QStringLiteral("zelta")), QStringLiteral("zelta.#group"));
}

TEST(ServerLogin, TheConnectionFollowsTheConfiguration) {
    struct Case {
        const char* what;
        const char* connInfo;
        const char* expectedInfo;  // "" when refused
        bool perLogin;
        const char* expectedPassword;
    };
    // The login " Wang " and the password " typed pw " are trimmed, and the login is lower-cased,
    // giving user=zelta.wang. A text without user= gets that user appended and any password=
    // dropped. A text with user= is kept as it is, with perLogin false and the configured
    // password. A text without dbname has no role to name and is refused.
    const Case cases[] = {
        {"no user: the login's own role and typed password", "host=db.example port=5432 dbname=zelta",
         "host=db.example port=5432 dbname=zelta user=zelta.wang", true, "typed pw"},
        {"a password written into the text never travels", "host=h dbname=zelta password=leak",
         "host=h dbname=zelta user=zelta.wang", true, "typed pw"},
        {"a named user: the database is not converted yet", "host=h dbname=zelta user=owner", "host=h dbname=zelta user=owner",
         false, "setting"},
        {"no database: no role can be named", "host=h port=5432", "", true, "typed pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::ServerConnection s = app::serverConnectionFor(QString::fromUtf8(c.connInfo), QStringLiteral("setting"),
                                                                 QStringLiteral(" Wang "), QStringLiteral(" typed pw "));
        EXPECT_EQ(s.perLogin, c.perLogin);
        EXPECT_EQ(s.connInfo, QString::fromUtf8(c.expectedInfo));
        // An error is expected exactly when no connection text is, and the password is compared
        // only when a connection was built.
        EXPECT_EQ(s.error.isEmpty(), *c.expectedInfo != '\0');
        if (s.error.isEmpty()) {
            EXPECT_EQ(s.password, QString::fromUtf8(c.expectedPassword));
        }
    }
}

TEST(ServerLogin, RefusalsOfTheLoginAreToldFromAnUnreachableServer) {
    struct Case {
        const char* text;
        bool refusal;
    };
    // A wrong password, a missing role, a role barred from logging in, a localized authentication
    // failure and a missing password all count as refusals. A refused connection, a missing
    // database and an unknown host do not.
    const Case cases[] = {
        {"FATAL:  password authentication failed for user \"zelta.wang\"", true},
        {"FATAL:  role \"zelta.nobody\" does not exist", true},
        {"FATAL:  role \"zelta.wang\" is not permitted to log in", true},
        {"致命错误:  用户 \"zelta.wang\" Password 认证失败", true},
        {"fe_sendauth: no password supplied", true},
        {"could not connect to server: Connection refused", false},
        {"FATAL:  database \"zelta\" does not exist", false},
        {"could not translate host name \"db.example\" to address", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::isLoginRefusal(QString::fromUtf8(c.text)), c.refusal);
    }
}

}  // namespace
}  // namespace zelta::test
