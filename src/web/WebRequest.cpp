/*
 * Fills in WebRequest's helpers on top of the httplib request and response it holds. The readers
 * turn query or form values into QStrings and ids. The writers set status, headers and body.
 * notFound and forbidden build a full page through html::page and pass it to html() with status
 * 404 or 403.
 */
#include "web/WebRequest.h"

#include <httplib.h>

#include "web/Html.h"

namespace zelta::web {

QString WebRequest::param(const char* name) const {
    return QString::fromUtf8(http.get_param_value(name));
}

bool WebRequest::has(const char* name) const { return http.has_param(name); }

// "12" or " 12 " gives 12. "-3", "0", "abc" and a missing field all give 0, so callers treat 0 as
// no id.
qint64 WebRequest::id(const char* name) const {
    bool ok = false;
    const qint64 v = param(name).trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

QString WebRequest::clientAddress() const { return QString::fromStdString(http.remote_addr); }

bool WebRequest::post() const { return http.method == "POST"; }

// no-store keeps the browser from caching pages built from the user's data. Body and header are
// replaced on each call.
void WebRequest::html(const QString& page, int status) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    const QByteArray bytes = page.toUtf8();
    res.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), "text/html; charset=utf-8");
}

// A 303 makes the browser fetch the target with GET, so reloading after a POST does not resend the
// form. No body is set.
void WebRequest::redirect(const QString& to) {
    res.status = 303;
    res.set_header("Location", to.toStdString());
    res.set_header("Cache-Control", "no-store");
}

void WebRequest::notFound() {
    html::Frame f;
    f.title = QStringLiteral("找不到该页面");
    // With a session, the page frame carries the user's name and CSRF token. Without one, as on
    // public pages, both stay empty.
    if (session) {
        f.userName = session->userName;
        f.csrf = session->csrf;
    }
    html(html::page(f, QStringLiteral("<p>您要找的内容不存在，或不属于您。</p><p><a href=\"/worklist\">返回我的待办</a></p>")), 404);
}

void WebRequest::forbidden(const QString& message) {
    html::Frame f;
    f.title = QStringLiteral("不能操作");
    f.error = message;
    if (session) {
        f.userName = session->userName;
        f.csrf = session->csrf;
    }
    html(html::page(f, QStringLiteral("<p><a href=\"/worklist\">返回我的待办</a></p>")), 403);
}

}  // namespace zelta::web
