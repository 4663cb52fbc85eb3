#include <gtest/gtest.h>

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>
#include <thread>

#include "TestDatabase.h"
#include "app/ActionIndex.h"
#include "appraisal/EvaluationTables.h"
#include "appraisal/Worklist.h"
#include "db/ConnInfo.h"
#include "db/ServerRoles.h"
#include "db/Transaction.h"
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


// The pages' one pool of connections on a server whose logins are roles: a service role that
// may act for every login, and takes on the logged-in user's role for each request only.
class PooledServiceRole : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fixture_.isPostgres()) GTEST_SKIP() << "server roles exist only on a PostgreSQL server";
        db::Database& db = fixture_.db();
        setup::demo::fill(db);
        setup::security::install(db);
        setup::security::createRolesForExistingLogins(db);
        const QString dbName = db.scalar(QStringLiteral("select current_database()")).toString();
        tag_ = db::roles::databaseTag(dbName);
        service_ = dbName + QStringLiteral("_web");  // roles are the server's: one of this database's own
        setup::security::admitServiceRole(db, service_, kServicePassword);

        a_ = db.scalar(QStringLiteral("select E_ID from UserTable where U_Name='E0002'")).toLongLong();
        const appraisal::Worklist list = appraisal::LoadWorklist(db, a_, QDate::currentDate());
        ASSERT_FALSE(list.selfTables.empty());
        etA_ = list.selfTables.front().etId;
        // B evaluates A's table; his own tables are none of A's business.
        b_ = db.scalar(QStringLiteral("select ET_AdminMan from ExamTable where ET_ID=?"), {etA_}).toLongLong();
        ASSERT_GT(b_, 0);
        ASSERT_NE(b_, a_);
        loginA_ = QStringLiteral("E0002");
        loginB_ = db.scalar(QStringLiteral("select U_Name from UserTable where E_ID=?"), {b_}).toString();
        db::inTransaction(db, [&] {
            ASSERT_TRUE(db::roles::setLoginPassword(db, a_, QStringLiteral("pw-a-1234"), false));
            ASSERT_TRUE(db::roles::setLoginPassword(db, b_, QStringLiteral("pw-b-1234"), false));
        });
        ASSERT_GT(db.scalar(QStringLiteral("select count(*) from ExamTable where ET_AcceptMan=? and ET_AdminMan<>?"),
                            {b_, a_}).toInt(), 0);

        settings_.connInfo = fixture_.pgConnInfo().remove(QRegularExpression(QStringLiteral("\\buser=\\S+"))).simplified();
        settings_.serviceRole = service_;
        settings_.servicePassword = kServicePassword;
    }

    // What the connection's user may see of B's own tables.
    int bTablesSeen(db::Database& d) {
        return d.scalar(QStringLiteral("select count(*) from ExamTable where ET_AcceptMan=? and ET_AdminMan<>?"), {b_, a_})
            .toInt();
    }
    QString roleOf(const QString& login) { return db::roles::roleName(tag_, login); }

    static inline const QString kServicePassword = QStringLiteral("svc-pw-1234");
    test::TestDatabase fixture_{test::TestDatabase::Schema};
    QString tag_, service_, loginA_, loginB_;
    qint64 a_ = 0, b_ = 0, etA_ = 0;
    web::DbSource::Settings settings_;
};

TEST_F(PooledServiceRole, TheServiceRoleAloneIsNobody) {
    db::ConnInfo info = db::parseConnInfo(settings_.connInfo);
    info.params.push_back({QStringLiteral("user"), service_});
    auto svc = db::Database::openPostgres(info.shown(), kServicePassword);
    // It inherits nothing of the logins it may act for.
    EXPECT_THROW(svc->scalar(QStringLiteral("select count(*) from ExamTable")), db::DbError);
    // Set to the logins' group it has their table rights but is no user: it sees no row and
    // the guards let it change nothing.
    svc->scalar(QStringLiteral("select set_config('role', ?, false)"), {db::roles::groupRole(tag_)});
    EXPECT_EQ(svc->scalar(QStringLiteral("select zelta_me()")).toInt(), -1);
    EXPECT_EQ(svc->scalar(QStringLiteral("select count(*) from ExamTable")).toInt(), 0);
    EXPECT_THROW(svc->exec(QStringLiteral("update ExamTable set ET_SelfIdea='x'")), db::DbError);
    // Set to the role of the self-evaluation right, which may write the column, it still
    // passes no row's policy.
    svc->scalar(QStringLiteral("select set_config('role', ?, false)"),
                {tag_ + QStringLiteral(".#r%1").arg(app::action::Self)});
    EXPECT_THROW(svc->exec(QStringLiteral("update ExamTable set ET_SelfIdea='x'")), db::DbError);
    EXPECT_EQ(fixture_.db().scalar(QStringLiteral("select count(*) from ExamTable where ET_SelfIdea='x'")).toInt(), 0);
    // A login may not take another login's role.
    db::ConnInfo asA = db::parseConnInfo(db::roles::connInfoForLogin(settings_.connInfo, loginA_));
    auto a = db::Database::openPostgres(asA.shown(), QStringLiteral("pw-a-1234"));
    EXPECT_THROW(a->scalar(QStringLiteral("select set_config('role', ?, false)"), {roleOf(loginB_)}), db::DbError);
}

TEST_F(PooledServiceRole, EachLeaseIsItsUserAndIsResetAfterwards) {
    web::DbSource src(settings_);
    ASSERT_TRUE(src.pooled());
    EXPECT_FALSE(src.keepsPasswords());
    for (int round = 0; round < 2; ++round) {
        {
            auto a = src.lease(QStringLiteral("ka"), loginA_, {}, {});
            ASSERT_TRUE(a);
            EXPECT_EQ(a->db().scalar(QStringLiteral("select zelta_me()")).toLongLong(), a_);
            EXPECT_EQ(a->db().scalar(QStringLiteral("select current_user")).toString(), roleOf(loginA_));
            EXPECT_EQ(bTablesSeen(a->db()), 0) << "A reads none of B's own tables";
        }
        EXPECT_EQ(src.actingRoleOfThisThread(), QStringLiteral("none")) << "reset between requests";
        {
            auto b = src.lease(QStringLiteral("kb"), loginB_, {}, {});
            ASSERT_TRUE(b);
            EXPECT_EQ(b->db().scalar(QStringLiteral("select zelta_me()")).toLongLong(), b_);
            EXPECT_GT(bTablesSeen(b->db()), 0);
        }
        EXPECT_EQ(src.actingRoleOfThisThread(), QStringLiteral("none"));
    }
}

TEST_F(PooledServiceRole, AnErrorMidRequestLeavesNoIdentityNorWrites) {
    web::DbSource src(settings_);
    const QString before = fixture_.db().scalar(QStringLiteral("select coalesce(ET_SelfIdea,'') from ExamTable where ET_ID=?"), {etA_}).toString();
    // A handler that fails with its transaction open, and one whose statement failed inside it.
    try {
        auto a = src.lease(QStringLiteral("ka"), loginA_, {}, {});
        ASSERT_TRUE(a);
        a->db().begin();
        ASSERT_EQ(a->db().exec(QStringLiteral("update ExamTable set ET_SelfIdea='半途' where ET_ID=?"), {etA_}), 1);
        throw std::runtime_error("the page failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(src.actingRoleOfThisThread(), QStringLiteral("none"));
    try {
        auto a = src.lease(QStringLiteral("ka"), loginA_, {}, {});
        ASSERT_TRUE(a);
        a->db().begin();
        a->db().scalar(QStringLiteral("select 1/0"));
        FAIL() << "division by zero passed";
    } catch (const db::DbError&) {
    }
    EXPECT_EQ(src.actingRoleOfThisThread(), QStringLiteral("none"));
    EXPECT_EQ(fixture_.db().scalar(QStringLiteral("select coalesce(ET_SelfIdea,'') from ExamTable where ET_ID=?"), {etA_}).toString(),
              before);
    // The same connection serves the next user as himself.
    auto b = src.lease(QStringLiteral("kb"), loginB_, {}, {});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->db().scalar(QStringLiteral("select zelta_me()")).toLongLong(), b_);
}

TEST_F(PooledServiceRole, PagesActForTheirOwnUserOnOneSharedConnection) {
    web::WebOptions o;
    o.port = 0;
    o.threads = 1;  // every request on the same connection, one after the other
    web::WebServer site(o, settings_);
    site.database().prepare();
    QString error;
    ASSERT_TRUE(site.bind(&error)) << error.toStdString();
    std::thread runner([&] { site.run(); });
    for (int i = 0; i < 200 && WebClient(site.port()).get("/login").status != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    WebClient a(site.port()), b(site.port());
    ASSERT_TRUE(a.login(loginA_, QStringLiteral("pw-a-1234")));
    ASSERT_TRUE(b.login(loginB_, QStringLiteral("pw-b-1234")));
    const QString selfA = QStringLiteral("/self?et=%1").arg(etA_);
    const QString mainA = QStringLiteral("/main?et=%1").arg(etA_);
    const qint64 bOwn = fixture_.db().scalar(QStringLiteral("select min(ET_ID) from ExamTable where ET_AcceptMan=?"), {b_}).toLongLong();
    for (int round = 0; round < 3; ++round) {
        const auto wa = a.get("/worklist");
        const auto wb = b.get("/worklist");
        ASSERT_EQ(wa.status, 200);
        ASSERT_EQ(wb.status, 200);
        EXPECT_TRUE(wa.contains(selfA));
        EXPECT_FALSE(wa.contains(mainA));
        EXPECT_TRUE(wb.contains(mainA));
        EXPECT_FALSE(wb.contains(selfA));
        EXPECT_EQ(a.get(QStringLiteral("/self?et=%1").arg(bOwn).toStdString()).status, 404);
    }
    // What A saves is stamped with A, whoever used the connection before.
    a.get(selfA.toStdString());
    const auto items = appraisal::ReadEvalItems(fixture_.db(), etA_);
    std::map<std::string, std::string> f{{"et", std::to_string(etA_)}, {"do", "save"}, {"held", "0"}, {"summary", "共用连接上的总结"}};
    for (const auto& it : items) f["s" + std::to_string(it.edId)] = "77";
    b.get("/worklist");
    EXPECT_EQ(a.post("/self", f).status, 303);
    EXPECT_EQ(appraisal::ReadEvalTable(fixture_.db(), etA_)->selfIdea, QStringLiteral("共用连接上的总结"));
    const auto stamps = fixture_.db().select(QStringLiteral("select distinct SH_UserID from ScoreHistory where ET_ID=? order by 1"), {etA_});
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps.front().id(QStringLiteral("SH_UserID")), a_);

    // A login refused since ends its session at the next request.
    fixture_.db().exec(QStringLiteral("alter role %1 nologin").arg(fixture_.db().scalar(QStringLiteral("select quote_ident(?)"), {roleOf(loginB_)}).toString()));
    const auto refused = b.get("/worklist");
    EXPECT_EQ(refused.status, 303);
    EXPECT_EQ(refused.location, "/login");
    EXPECT_EQ(a.get("/worklist").status, 200);

    site.stop();
    runner.join();
}

}  // namespace
