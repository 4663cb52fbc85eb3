#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "web/DbSource.h"
#include "web/WebConfig.h"
#include "web/WebSessions.h"

namespace httplib {
class Server;
}

namespace zelta::web {

// The browser pages of the program: an HTTP (or HTTPS) server whose routes call the
// subsystems' operations for the logged-in user. Requests are served by a pool of threads;
// each gets its database connection from the DbSource.
class WebServer {
  public:
    WebServer(const WebOptions& options, DbSource::Settings db);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds to the configured address; port 0 takes a free port. False (with `error`) when
    // the address cannot be had or the certificate cannot be read.
    bool bind(QString* error);
    int port() const { return port_; }
    // Serves until stop() is called (from another thread or a signal handler's relay).
    void run();
    void stop();

    SessionStore& sessions() { return sessions_; }
    LoginThrottle& throttle() { return throttle_; }
    DbSource& database() { return db_; }
    const WebOptions& options() const { return options_; }

  private:
    void routes();

    WebOptions options_;
    DbSource db_;
    SessionStore sessions_;
    LoginThrottle throttle_;
    std::unique_ptr<httplib::Server> http_;
    std::mutex fileWrites_;  // a file takes one writer at a time: the pages' writers queue here
    int port_ = 0;
};

}  // namespace zelta::web
