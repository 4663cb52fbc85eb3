// Login, logout and password change.
#include <httplib.h>

#include "app/Login.h"
#include "app/UserContext.h"
#include "db/PasswordHash.h"
#include "web/Pages.h"
#include "web/WebServer.h"

namespace zelta::web::pages {

namespace {

using html::esc;

// A cleared cookie gets an empty value and Max-Age=0 so the browser drops it. Secure is added only
// under TLS, since a Secure cookie is not sent back over plain HTTP.
void setSessionCookie(WebRequest& r, const QString& token, bool clear) {
    QString c = QStringLiteral("zsid=%1; Path=/; HttpOnly; SameSite=Strict").arg(clear ? QString() : token);
    if (clear) c += QStringLiteral("; Max-Age=0");
    if (r.server.options().tls()) c += QStringLiteral("; Secure");
    r.res.set_header("Set-Cookie", c.toStdString());
}

// The typed name comes back escaped so a failed login keeps it. The password is never echoed.
void showLogin(WebRequest& r, const QString& name, const QString& error, int status = 200) {
    html::Frame f;
    f.title = QStringLiteral("用户登录");
    f.error = error;
    const QString body = QStringLiteral(
                             "<form method=\"post\" action=\"/login\" class=\"card narrow\">"
                             "<label>登录名：<input name=\"name\" maxlength=\"20\" autocomplete=\"username\" "
                             "autofocus required value=\"%1\"></label>"
                             "<label>密  码：<input name=\"password\" type=\"password\" maxlength=\"20\" "
                             "autocomplete=\"current-password\"></label>"
                             "<div class=\"buttons\"><button type=\"submit\">登  录</button></div></form>")
                             .arg(esc(name));
    r.html(html::page(f, body), status);
}

// While a change is forced, the menu and the old-password field are hidden. passwordPost then
// takes the old password from the session's oneTimePassword.
void showPassword(WebRequest& r, const QString& error, const QString& info, int status = 200) {
    html::Frame f = frame(r, QStringLiteral("密码修改"));
    f.error = error;
    f.info = info;
    f.menu = !r.session->mustChange;
    QString body;
    if (r.session->mustChange)
        body += QStringLiteral("<p>您的密码由系统管理员设置。请先设置您自己的新密码，然后才能进入系统。</p>");
    body += QStringLiteral("<form method=\"post\" action=\"/password\" class=\"card narrow\">%1").arg(html::csrfField(r.session->csrf));
    if (!r.session->mustChange)
        body += QStringLiteral("<label>旧密码<input name=\"old\" type=\"password\" maxlength=\"20\" autocomplete=\"current-password\"></label>");
    body += QStringLiteral(
        "<label>新密码<input name=\"new\" type=\"password\" maxlength=\"20\" autocomplete=\"new-password\"></label>"
        "<label>确认新密码<input name=\"confirm\" type=\"password\" maxlength=\"20\" autocomplete=\"new-password\"></label>"
        "<div class=\"buttons\"><button type=\"submit\">修  改</button></div></form>");
    r.html(html::page(f, body), status);
}

}  // namespace

html::Frame frame(const WebRequest& r, const QString& title) {
    html::Frame f;
    f.title = title;
    if (r.session) {
        f.userName = r.session->userName;
        f.csrf = r.session->csrf;
        f.menu = !r.session->mustChange;
    }
    return f;
}

// A browser that already has a session goes straight to the worklist.
void loginForm(WebRequest& r) {
    if (r.session) {
        r.redirect(QStringLiteral("/worklist"));
        return;
    }
    showLogin(r, {}, {});
}

// Both fields are cut to 20 characters, matching the form's maxlength. The throttle is checked
// before the database is touched, and its window is shown in whole minutes.
void loginPost(WebRequest& r) {
    const QString name = r.param("name").left(20);
    const QString password = r.param("password").left(20);
    const QString address = r.clientAddress();
    LoginThrottle& throttle = r.server.throttle();
    const auto now = Clock::now();
    if (!throttle.allowed(name, address, now)) {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(throttle.limits().window).count();
        showLogin(r, name, QStringLiteral("登录失败次数过多，请 %1 分钟后再试。").arg(minutes), 429);
        return;
    }
    const DbSource::LoginAttempt a = r.server.database().login(name, password);
    // A database that cannot be reached answers 503 and does not count as a failed attempt. Only a
    // rejected check below counts.
    if (!a.error.isEmpty()) {
        showLogin(r, name, QStringLiteral("数据库连接失败，请与系统管理员联系。"), 503);
        return;
    }
    if (!a.check.passed()) {
        throttle.failed(name, address, now);
        showLogin(r, name, a.check.noPassword ? app::noPasswordMessage() : QStringLiteral("登录失败：用户名或密码错误！"), 401);
        return;
    }
    throttle.succeeded(name);
    // A new session at every login; whatever session the browser had ends.
    if (r.session) r.server.sessions().remove(r.session->token);
    // The typed password is kept only when requests open connections as the user's own role. When
    // a change is forced, the untrimmed password is kept as oneTimePassword, to serve as the old
    // one.
    const bool keep = r.server.database().keepsPasswords();
    WebSession s = r.server.sessions().create(a.check.eId, name.trimmed(), QString(), a.check.mustChange,
                                              keep ? password.trimmed() : QString());
    if (a.check.mustChange) s.oneTimePassword = password;
    {
        // The lease lives only in this block, so a pooled connection gives its role back before
        // the session is stored. If the lease is refused, the user's name falls back to the login.
        auto mine = r.server.database().lease(s.token, s.login, s.dbPassword, [&r](const QString& k) {
            return r.server.sessions().touch(k).has_value();
        });
        if (mine) s.userName = app::GetEmployeeField(mine->db(), s.eId, app::FieldName);
    }
    if (s.userName.isEmpty()) s.userName = s.login;
    r.server.sessions().update(s);
    setSessionCookie(r, s.token, false);
    r.redirect(s.mustChange ? QStringLiteral("/password") : QStringLiteral("/worklist"));
}

void logout(WebRequest& r) {
    r.server.sessions().remove(r.session->token);
    setSessionCookie(r, {}, true);
    r.redirect(QStringLiteral("/login"));
}

void passwordForm(WebRequest& r) { showPassword(r, {}, {}); }

// The session is worked on as a copy and stored with update. Only a Failed result is replaced by a
// generic text; other refusals show their own message.
void passwordPost(WebRequest& r) {
    WebSession s = *r.session;
    const QString old = s.mustChange ? s.oneTimePassword : r.param("old").left(20);
    const app::PasswordChange c =
        app::ChangePassword(r.database(), s.eId, old, r.param("new").left(20), r.param("confirm").left(20));
    if (!c.ok()) {
        // An engine's words never reach the page.
        showPassword(r, c.result == app::PasswordChange::Failed ? QStringLiteral("修改失败！") : c.message, {}, 400);
        return;
    }
    s.mustChange = false;
    s.oneTimePassword.clear();
    // The new password is stored in the form normalizedPassword gives, so the session's later
    // connections use it.
    if (r.server.database().keepsPasswords()) s.dbPassword = db::normalizedPassword(r.param("new"));
    r.server.sessions().update(s);
    // Setting r.session is what makes the page shown next restore the menu, because showPassword
    // reads mustChange from it.
    r.session = s;
    showPassword(r, {}, c.message);
}

}  // namespace zelta::web::pages
