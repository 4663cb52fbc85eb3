#include "web/WebClient.h"

#include <QRegularExpression>

namespace zelta::test::web {

WebClient::WebClient(int port) : client_("127.0.0.1", port) {
    // Redirects stay unfollowed so tests can see the 303 and its Location.
    client_.set_follow_location(false);
    client_.set_read_timeout(30, 0);
}

WebClient::Reply WebClient::take(const httplib::Result& r) {
    Reply out;
    // With no answer the Reply keeps status 0, and the cookie and token stay as they were.
    if (!r) return out;
    out.status = r->status;
    out.body = QString::fromUtf8(r->body);
    out.location = r->get_header_value("Location");
    out.setCookie = r->get_header_value("Set-Cookie");
    out.headers = r->headers;
    if (!out.setCookie.empty()) {
        // "zsid=abc; Path=/" gives the pair "zsid=abc" and the value "abc". The cookie name is not
        // checked, since requests always send it back as zsid.
        const std::string pair = out.setCookie.substr(0, out.setCookie.find(';'));
        cookie_ = pair.substr(pair.find('=') + 1);
    }
    static const QRegularExpression token(QStringLiteral("name=\"csrf\" value=\"([^\"]+)\""));
    // A page without the token field keeps the previous token.
    if (const auto m = token.match(out.body); m.hasMatch()) csrf_ = m.captured(1);
    return out;
}

WebClient::Reply WebClient::get(const std::string& path) {
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", "zsid=" + cookie_);
    return take(client_.Get(path.c_str(), h));
}

WebClient::Reply WebClient::post(const std::string& path, std::map<std::string, std::string> fields, bool withCsrf) {
    httplib::Headers h;
    if (!cookie_.empty()) h.emplace("Cookie", "zsid=" + cookie_);
    // A csrf field set by the caller wins, so tests can send a wrong or empty token.
    if (withCsrf && !fields.count("csrf")) fields["csrf"] = csrf_.toStdString();
    httplib::Params params(fields.begin(), fields.end());
    return take(client_.Post(path.c_str(), h, params));
}

bool WebClient::login(const QString& name, const QString& password) {
    const Reply r = post("/login", {{"name", name.toStdString()}, {"password", password.toStdString()}}, false);
    // Both a 303 and a Set-Cookie are required for a login to count.
    if (r.status != 303 || r.setCookie.empty()) return false;
    get(r.location);  // picks up the CSRF token of the first page
    return true;
}

}  // namespace zelta::test::web
