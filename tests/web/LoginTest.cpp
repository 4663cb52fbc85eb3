/*
 * Exercises the login, session and password pages through WebClient, and tests LoginThrottle and
 * SessionStore directly with explicit clock values. The tests cover redirects for strangers,
 * status codes and texts for bad credentials and lockout, cookie attributes, session renewal and
 * CSRF on logout and password change. They also cover security headers, the forced password change
 * after a reset, the worklist compared with LoadWorklist, HTML escaping, and the body-size and
 * path limits. The tests rely on the fixture's demo data, such as E0002 with the password 123456
 * and admin with admin123.
 */
#include <QDate>

#include "appraisal/Worklist.h"
#include "db/SqlValue.h"
#include "org/Permissions.h"
#include "web/WebFixture.h"

using namespace zelta;
using zelta::test::web::WebClient;
using zelta::test::web::WebFixture;

namespace {

class WebLoginTest : public WebFixture {};

// Returns an empty string when the header is absent, so callers can compare against the expected
// text without a separate presence check.
std::string header(const WebClient::Reply& r, const char* name) {
    const auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
}

TEST_F(WebLoginTest, PagesBehindTheLoginSendAStrangerToIt) {
    WebClient c = client();
    // "/" is included so the root redirects to the login with 303, just as the named pages do.
    for (const char* path : {"/worklist", "/password", "/"}) {
        const auto r = c.get(path);
        EXPECT_EQ(r.status, 303) << path;
        EXPECT_EQ(r.location, "/login") << path;
    }
    // A made-up cookie is no session either.
    c.setCookie("not-a-session");
    EXPECT_EQ(c.get("/worklist").location, "/login");
}

TEST_F(WebLoginTest, WrongPasswordIsRefusedWithTheDesktopText) {
    WebClient c = client();
    // Covers a wrong password, an unknown name and an empty password; all three must give the same
    // 401 and the same text, with no cookie set.
    for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
             {"E0002", "wrong"}, {"nobody", "123456"}, {"E0002", ""}}) {
        const auto r = c.post("/login", {{"name", name}, {"password", password}}, false);
        EXPECT_EQ(r.status, 401) << name;
        EXPECT_TRUE(r.contains(QStringLiteral("登录失败：用户名或密码错误！"))) << name;
        EXPECT_TRUE(r.setCookie.empty()) << name;
    }
}

TEST_F(WebLoginTest, LoginGivesAProtectedSessionCookieAndLogoutEndsIt) {
    WebClient c = client();
    // The padded values and the lower-case name require the server to trim both fields and to
    // match the login name without regard to case.
    const auto r = c.post("/login", {{"name", " e0002 "}, {"password", " 123456 "}}, false);
    ASSERT_EQ(r.status, 303);
    EXPECT_EQ(r.location, "/worklist");
    EXPECT_NE(r.setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(r.setCookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(r.setCookie.find("Secure"), std::string::npos);  // no TLS here
    const std::string first = c.cookie();
    // The session token must be at least 40 characters long.
    EXPECT_GE(first.size(), 40u);
    ASSERT_EQ(c.get("/worklist").status, 200);

    // A second login renews the session: the old token no longer opens anything.
    ASSERT_TRUE(c.login(QStringLiteral("E0002"), QStringLiteral("123456")));
    EXPECT_NE(c.cookie(), first);
    WebClient old = client();
    old.setCookie(first);
    EXPECT_EQ(old.get("/worklist").status, 303);

    // Logout needs the form's token: without it the session stays.
    EXPECT_EQ(c.post("/logout", {}, false).status, 403);
    EXPECT_EQ(c.get("/worklist").status, 200);
    const auto out = c.post("/logout", {});
    EXPECT_EQ(out.status, 303);
    EXPECT_NE(out.setCookie.find("Max-Age=0"), std::string::npos);
    WebClient again = client();
    // If logout left the client without a cookie, the first token is tried instead; either way the
    // ended session must be redirected.
    again.setCookie(c.cookie().empty() ? first : c.cookie());
    EXPECT_EQ(again.get("/worklist").status, 303);
}

TEST_F(WebLoginTest, EveryPageCarriesTheSecurityHeaders) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    // A static asset and a 404 page are included, so the headers must be present on every kind of
    // response, not only on rendered pages.
    for (const char* path : {"/login", "/worklist", "/assets/site.css", "/no-such-page"}) {
        const auto r = c.get(path);
        const std::string csp = header(r, "Content-Security-Policy");
        EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << path;
        EXPECT_NE(csp.find("script-src 'self'"), std::string::npos) << path;
        EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << path;
        EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff") << path;
    }
}

TEST_F(WebLoginTest, TooManyFailuresLockTheAccountForAWhile) {
    WebClient c = client();
    // The limit is read from the running server's throttle, so the test follows whatever account
    // limit the fixture configures.
    const int limit = server().throttle().limits().accountLimit;
    for (int i = 0; i < limit; ++i)
        EXPECT_EQ(c.post("/login", {{"name", "E0002"}, {"password", "guess"}}, false).status, 401);
    // Now even the right password is refused, and says why.
    const auto r = c.post("/login", {{"name", "e0002"}, {"password", "123456"}}, false);
    EXPECT_EQ(r.status, 429);
    EXPECT_TRUE(r.contains(QStringLiteral("登录失败次数过多")));
    EXPECT_TRUE(r.setCookie.empty());
    // Another account from the same address is not locked out by them.
    EXPECT_TRUE(c.login(QStringLiteral("admin"), QStringLiteral("admin123")));
}

TEST_F(WebLoginTest, ThrottleCountsPerAccountAndPerAddressWithinTheWindow) {
    zelta::web::LoginThrottle t({2, 3, std::chrono::seconds(60)});
    const auto t0 = zelta::web::Clock::now();
    t.failed(QStringLiteral("A"), QStringLiteral("1.1.1.1"), t0);
    // "A", "a" and " a " count as one account: one failure is still allowed, but the second one,
    // from another address, locks the account.
    EXPECT_TRUE(t.allowed(QStringLiteral("a"), QStringLiteral("1.1.1.1"), t0));
    t.failed(QStringLiteral(" a "), QStringLiteral("2.2.2.2"), t0);
    EXPECT_FALSE(t.allowed(QStringLiteral("A"), QStringLiteral("3.3.3.3"), t0));  // the account, anywhere
    // Sixty-one seconds later the failures recorded at t0 have left the 60-second window, so the
    // account is allowed again.
    EXPECT_TRUE(t.allowed(QStringLiteral("A"), QStringLiteral("3.3.3.3"), t0 + std::chrono::seconds(61)));
    t.failed(QStringLiteral("b"), QStringLiteral("1.1.1.1"), t0);
    t.failed(QStringLiteral("c"), QStringLiteral("1.1.1.1"), t0);
    EXPECT_FALSE(t.allowed(QStringLiteral("d"), QStringLiteral("1.1.1.1"), t0));  // the address, any account
    EXPECT_TRUE(t.allowed(QStringLiteral("d"), QStringLiteral("4.4.4.4"), t0));
    t.succeeded(QStringLiteral("b"));
    // The check uses a fresh address, so only b's account count decides the outcome.
    EXPECT_TRUE(t.allowed(QStringLiteral("b"), QStringLiteral("5.5.5.5"), t0));
}

TEST_F(WebLoginTest, SessionsEndAfterTheIdleTimeAndTokensAreUnguessable) {
    zelta::web::SessionStore store(std::chrono::minutes(30));
    const auto t0 = zelta::web::Clock::now();
    const auto a = store.create(1, QStringLiteral("a"), QStringLiteral("甲"), false, {});
    const auto b = store.create(2, QStringLiteral("b"), QStringLiteral("乙"), false, {});
    EXPECT_NE(a.token, b.token);
    EXPECT_NE(a.token, a.csrf);
    EXPECT_GE(a.token.size(), 43);  // 256 random bits
    // The touch at 29 minutes is inside the 30-minute limit and restarts the idle clock, so at 58
    // minutes (29 after that use) a is still valid; b, untouched since it was created, has expired
    // by 31 minutes.
    EXPECT_TRUE(store.touch(a.token, t0 + std::chrono::minutes(29)));  // in use: the clock restarts
    EXPECT_TRUE(store.touch(a.token, t0 + std::chrono::minutes(58)));
    EXPECT_FALSE(store.touch(b.token, t0 + std::chrono::minutes(31)));  // idle too long: gone
    // An expired token does not come back even when it is checked again with an earlier time.
    EXPECT_FALSE(store.touch(b.token, t0));
    EXPECT_FALSE(store.touch(QString()));
    EXPECT_FALSE(zelta::web::sameSecret(a.csrf, b.csrf));
    // Two empty secrets never compare equal, so an empty submitted token cannot match an empty
    // stored one.
    EXPECT_FALSE(zelta::web::sameSecret(QString(), QString()));
    // The comparison is by content: a separate copy of the same text matches.
    EXPECT_TRUE(zelta::web::sameSecret(a.csrf, QString(a.csrf)));
}

TEST_F(WebLoginTest, AnAdministratorsPasswordMustBeReplacedBeforeAnythingElse) {
    // After a reset, the login with the given password leads to /password, and every other page
    // redirects there until the password is replaced.
    ASSERT_TRUE(org::ResetPasswordOfLogin(db(), QStringLiteral("E0002"), QStringLiteral("given-1")));
    WebClient c = client();
    const auto r = c.post("/login", {{"name", "E0002"}, {"password", "given-1"}}, false);
    ASSERT_EQ(r.status, 303);
    EXPECT_EQ(r.location, "/password");
    EXPECT_EQ(c.get("/worklist").location, "/password");
    const auto form = c.get("/password");
    ASSERT_EQ(form.status, 200);
    EXPECT_FALSE(form.contains(QStringLiteral("name=\"old\"")));  // the given password stands for it
    const auto mismatch = c.post("/password", {{"new", "mine-1"}, {"confirm", "mine-2"}});
    EXPECT_TRUE(mismatch.contains(QStringLiteral("修改失败：新密码和确认密码不一致！")));
    // A refused change leaves the forced redirect in place.
    EXPECT_EQ(c.get("/worklist").location, "/password");
    const auto done = c.post("/password", {{"new", "mine-1"}, {"confirm", "mine-1"}});
    EXPECT_TRUE(done.contains(QStringLiteral("密码修改成功！")));
    EXPECT_EQ(c.get("/worklist").status, 200);

    WebClient fresh = client();
    // Once changed, the given password no longer opens a session.
    EXPECT_FALSE(fresh.login(QStringLiteral("E0002"), QStringLiteral("given-1")));
    EXPECT_TRUE(fresh.login(QStringLiteral("E0002"), QStringLiteral("mine-1")));
    EXPECT_EQ(fresh.get("/worklist").status, 200);
}

TEST_F(WebLoginTest, ChangePasswordChecksTheOldOne) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto wrong = c.post("/password", {{"old", "nope"}, {"new", "n-1"}, {"confirm", "n-1"}});
    EXPECT_TRUE(wrong.contains(QStringLiteral("修改失败：旧密码错误！")));
    const auto missing = c.post("/password", {{"old", "123456"}, {"new", "n-1"}, {"confirm", "n-1"}}, false);
    EXPECT_EQ(missing.status, 403);  // no CSRF token: nothing changed
    // This proves the refused request left the password as 123456.
    EXPECT_TRUE(client().login(QStringLiteral("E0002"), QStringLiteral("123456")));
    const auto ok = c.post("/password", {{"old", "123456"}, {"new", "n-1"}, {"confirm", "n-1"}});
    EXPECT_TRUE(ok.contains(QStringLiteral("密码修改成功！")));
    EXPECT_TRUE(client().login(QStringLiteral("E0002"), QStringLiteral("n-1")));
}

TEST_F(WebLoginTest, WorklistShowsWhatWaitsWithTheDeadline) {
    const qint64 me = userId(QStringLiteral("E0002"));
    // The expected deadline, day count and tables come from LoadWorklist for today, so the page is
    // compared with the same computation.
    const appraisal::Worklist list = appraisal::LoadWorklist(db(), me, QDate::currentDate());
    ASSERT_TRUE(list.hasProject);
    ASSERT_FALSE(list.selfTables.empty()) << "the demo leaves E0002 a table to evaluate";
    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto page = c.get("/worklist");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.contains(QStringLiteral("截止日期：%1").arg(db::formatDate(list.endDate))));
    // A negative daysLeft is shown as days overdue with the sign dropped; for example, -3 is shown
    // as 3.
    EXPECT_TRUE(page.contains(list.daysLeft >= 0 ? QStringLiteral("还剩 %1 天").arg(list.daysLeft)
                                                 : QStringLiteral("已逾期 %1 天").arg(-list.daysLeft)));
    EXPECT_TRUE(page.contains(QStringLiteral("待自评的考核表（%1）").arg(list.selfTables.size())));
    for (const auto& w : list.selfTables)
        EXPECT_TRUE(page.contains(QStringLiteral("/self?et=%1").arg(w.etId))) << w.etId;
}

TEST_F(WebLoginTest, TextsFromTheDatabaseAreEscaped) {
    // Markup is written into the current project's name, so the worklist must show it escaped.
    db().exec(QStringLiteral("update ExamItemFlow set EIF_Name=? where EIF_NowFlag=1"),
              {QStringLiteral("<script>alert(1)</script>")});
    WebClient c = loggedIn(QStringLiteral("E0002"));
    const auto page = c.get("/worklist");
    EXPECT_FALSE(page.contains(QStringLiteral("<script>alert")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
}

TEST_F(WebLoginTest, OversizedBodiesAndPathsOutsideTheAssetsAreRefused) {
    WebClient c = loggedIn(QStringLiteral("E0002"));
    // The old-password field is 400 KiB; the 413 must come before the form is handled, as the next
    // line shows the password unchanged.
    const auto big = c.post("/password", {{"old", std::string(400 * 1024, 'x')}, {"new", "a"}, {"confirm", "a"}});
    EXPECT_EQ(big.status, 413);
    EXPECT_TRUE(client().login(QStringLiteral("E0002"), QStringLiteral("123456")));  // unchanged
    // Covers a literal "..", an encoded "%2e%2e", the bare directory, a trailing ".." after a file
    // and a climb above the root; each must be 404.
    for (const char* path : {"/assets/../web.db", "/assets/%2e%2e/web.db", "/assets/", "/assets/site.css/..",
                             "/../../etc/passwd"})
        EXPECT_EQ(c.get(path).status, 404) << path;
}

}  // namespace
