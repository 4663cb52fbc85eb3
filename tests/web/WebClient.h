#pragma once

#include <httplib.h>

#include <QString>
#include <map>
#include <string>

namespace zelta::test::web {

// A small browser for the server tests: keeps the session cookie, remembers the CSRF token
// of the last page, never follows redirects (the tests look at them).
class WebClient {
  public:
    explicit WebClient(int port);

    struct Reply {
        int status = 0;  // 0: no answer
        QString body;
        std::string location;
        std::string setCookie;
        httplib::Headers headers;
        bool contains(const QString& text) const { return body.contains(text); }
    };

    Reply get(const std::string& path);
    Reply post(const std::string& path, std::map<std::string, std::string> fields, bool withCsrf = true);
    // Logs in; true when the server answered with a session.
    bool login(const QString& name, const QString& password);

    QString csrf() const { return csrf_; }
    void setCookie(const std::string& cookie) { cookie_ = cookie; }
    const std::string& cookie() const { return cookie_; }

  private:
    Reply take(const httplib::Result& r);

    httplib::Client client_;
    std::string cookie_;
    QString csrf_;
};

}  // namespace zelta::test::web
