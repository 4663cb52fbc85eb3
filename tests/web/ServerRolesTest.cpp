#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <thread>

#include "TestDatabase.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/Worklist.h"
#include "db/ServerRoles.h"
#include "org/Permissions.h"
#include "setup/DemoData.h"
#include "setup/ServerSecurity.h"
#include "web/WebClient.h"
#include "web/WebServer.h"

using namespace zelta;
using zelta::test::web::WebClient;

namespace {

// On a PostgreSQL server whose logins are roles, the pages connect as the user who logged in,
// with the password he typed: the server checks it, and its row policies apply.
TEST(WebServerRoles, EachUserWorksAsHisOwnServerRole) {
    test::TestDatabase fixture(test::TestDatabase::Schema);
    if (!fixture.isPostgres()) GTEST_SKIP() << "server roles exist only on a PostgreSQL server";
    db::Database& db = fixture.db();
    setup::demo::fill(db);
    setup::security::install(db);
    setup::security::createRolesForExistingLogins(db);
    ASSERT_TRUE(org::ResetPasswordOfLogin(db, QStringLiteral("E0002"), QStringLiteral("Temp-123")));
    const qint64 me = db.scalar(QStringLiteral("select E_ID from UserTable where U_Name='E0002'")).toLongLong();
    const appraisal::Worklist list = appraisal::LoadWorklist(db, me, QDate::currentDate());
    ASSERT_FALSE(list.selfTables.empty());
    const qint64 et = list.selfTables.front().etId;

    QString server = fixture.pgConnInfo();
    server.remove(QRegularExpression(QStringLiteral("\\buser=\\S+")));
    web::WebOptions o;
    o.port = 0;
    o.threads = 2;
    web::DbSource::Settings s;
    s.connInfo = server.simplified();
    web::WebServer site(o, s);
    ASSERT_TRUE(site.database().perLogin());
    QString error;
    ASSERT_TRUE(site.bind(&error)) << error.toStdString();
    std::thread runner([&] { site.run(); });
    for (int i = 0; i < 200 && WebClient(site.port()).get("/login").status != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // A test server may trust local connections; the password checks then belong to the server.
    bool serverChecksPasswords = false;
    try {
        db::Database::openPostgres(db::roles::connInfoForLogin(server.simplified(), QStringLiteral("E0002")), QStringLiteral("wrong"));
    } catch (const db::DbError&) {
        serverChecksPasswords = true;
    }
    WebClient c(site.port());
    if (serverChecksPasswords) EXPECT_EQ(c.post("/login", {{"name", "E0002"}, {"password", "wrong"}}, false).status, 401);
    EXPECT_EQ(c.post("/login", {{"name", "nobody"}, {"password", "Temp-123"}}, false).status, 401);
    ASSERT_TRUE(c.login(QStringLiteral("E0002"), QStringLiteral("Temp-123")));
    ASSERT_EQ(c.get("/worklist").location, "/password");
    EXPECT_TRUE(c.post("/password", {{"new", "own-pw-1"}, {"confirm", "own-pw-1"}}).contains(QStringLiteral("密码修改成功！")));
    // The server holds the new password: the session goes on with it, and a new login uses it.
    const auto work = c.get("/worklist");
    ASSERT_EQ(work.status, 200);
    EXPECT_TRUE(work.contains(QStringLiteral("/self?et=%1").arg(et)));
    WebClient again(site.port());
    if (serverChecksPasswords) EXPECT_FALSE(again.login(QStringLiteral("E0002"), QStringLiteral("Temp-123")));
    ASSERT_TRUE(again.login(QStringLiteral("E0002"), QStringLiteral("own-pw-1")));

    const auto items = appraisal::ReadEvalItems(db, et);
    std::map<std::string, std::string> f{{"et", std::to_string(et)}, {"do", "save"}, {"held", "0"}, {"summary", "服务器上的总结"}};
    for (const auto& it : items) f["s" + std::to_string(it.edId)] = "75";
    EXPECT_EQ(again.post("/self", f).status, 303);
    EXPECT_EQ(appraisal::ReadEvalTable(db, et)->selfIdea, QStringLiteral("服务器上的总结"));
    // The score history names who wrote, as the server knows him.
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from ScoreHistory where ET_ID=?"), {et}).toInt(), 0);

    site.stop();
    runner.join();
}

}  // namespace
