#pragma once

#include <QString>
#include <optional>

#include "db/Database.h"
#include "web/WebSessions.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace zelta::web {

class WebServer;

// What a page handler gets: the request, the response to fill, the server's services, and,
// for pages behind the login, the session and this user's connection.
struct WebRequest {
    const httplib::Request& http;
    httplib::Response& res;
    WebServer& server;
    std::optional<WebSession> session;
    db::Database* db = nullptr;

    // A form field or query value (UTF-8), or empty.
    QString param(const char* name) const;
    bool has(const char* name) const;
    // A positive id from a field, or 0.
    qint64 id(const char* name) const;
    QString clientAddress() const;
    bool post() const;

    db::Database& database() const { return *db; }
    qint64 userId() const { return session ? session->eId : -1; }

    // Responses.
    void html(const QString& page, int status = 200);
    void redirect(const QString& to);
    // "not found" for anything that is not the user's to see: the same answer whether the
    // thing exists or not.
    void notFound();
    void forbidden(const QString& message);
};

}  // namespace zelta::web
