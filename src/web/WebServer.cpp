#include "web/WebServer.h"

#include <httplib.h>

#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <sys/socket.h>

#include "web/Html.h"
#include "web/Pages.h"
#include "web/WebRequest.h"

static void initWebAssets() { Q_INIT_RESOURCE(web); }

namespace zelta::web {

namespace {

constexpr const char* kCookie = "zsid";
constexpr size_t kMaxBody = 256 * 1024;  // a page's form: a work summary and a few hundred scores

// Every answer says: our own scripts and styles only, never inside a frame, no guessing of
// content types, no referrer beyond this site.
httplib::Headers securityHeaders(bool tls) {
    httplib::Headers h{
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
         "form-action 'self'; base-uri 'none'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "same-origin"},
    };
    if (tls) h.emplace("Strict-Transport-Security", "max-age=31536000");
    return h;
}

QString cookieValue(const httplib::Request& req, const char* name) {
    const std::string prefix = std::string(name) + "=";
    for (size_t i = 0, n = req.get_header_value_count("Cookie"); i < n; ++i) {
        const std::string all = req.get_header_value("Cookie", i);
        size_t pos = 0;
        while (pos < all.size()) {
            size_t end = all.find(';', pos);
            if (end == std::string::npos) end = all.size();
            std::string part = all.substr(pos, end - pos);
            const size_t first = part.find_first_not_of(' ');
            if (first != std::string::npos) part = part.substr(first);
            if (part.compare(0, prefix.size(), prefix) == 0) return QString::fromLatin1(part.substr(prefix.size()));
            pos = end + 1;
        }
    }
    return {};
}

void logLine(const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

QByteArray asset(const QString& name) {
    QFile f(QStringLiteral(":/web/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The library listens with a queue of 5 connections; when many browsers connect at once the
// rest would wait for the kernel's retries (seconds). A listening socket may be given a longer
// queue by listening again.
template <class Base>
class WideListen : public Base {
  public:
    using Base::Base;
    void widenBacklog(int n) { ::listen(this->svr_sock_, n); }
};
using PlainServer = WideListen<httplib::Server>;
using TlsServer = WideListen<httplib::SSLServer>;

enum class Access {
    Public,          // login page, assets
    PasswordChange,  // logged in, also while the password must be changed
    User,            // logged in with a password of his own
};

}  // namespace

WebServer::WebServer(const WebOptions& options, DbSource::Settings db)
    : options_(options), db_(std::move(db)), sessions_(std::chrono::minutes(options.idleMinutes)) {
    initWebAssets();
}

WebServer::~WebServer() { stop(); }

bool WebServer::bind(QString* error) {
    if (options_.tls()) {
        const QByteArray cert = options_.certFile.toLocal8Bit(), key = options_.keyFile.toLocal8Bit();
        auto ssl = std::make_unique<TlsServer>(cert.constData(), key.constData());
        if (!ssl->is_valid()) {
            *error = QStringLiteral("无法读取证书或私钥：%1, %2").arg(options_.certFile, options_.keyFile);
            return false;
        }
        http_ = std::move(ssl);
    } else {
        http_ = std::make_unique<PlainServer>();
    }
    const int threads = options_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(kMaxBody);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    // The pool serves a connection from its first request to its last, so a connection kept
    // open would hold a serving thread while its browser reads the page: one request per
    // connection keeps the queue fair under load (the assets are cached by the browser).
    http_->set_keep_alive_max_count(1);
    http_->set_default_headers(securityHeaders(options_.tls()));
    routes();
    const std::string host = options_.host.toStdString();
    if (options_.port == 0) {
        port_ = http_->bind_to_any_port(host);
    } else {
        port_ = http_->bind_to_port(host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        *error = QStringLiteral("无法在 %1:%2 上监听").arg(options_.host, QString::number(options_.port));
        return false;
    }
    if (options_.tls())
        static_cast<TlsServer*>(http_.get())->widenBacklog(1024);
    else
        static_cast<PlainServer*>(http_.get())->widenBacklog(1024);
    return true;
}

void WebServer::run() {
    if (http_) http_->listen_after_bind();
}

void WebServer::stop() {
    if (http_ && http_->is_running()) http_->stop();
}

void WebServer::routes() {
    const bool tls = options_.tls();
    const auto wrap = [this, tls](Access access, void (*fn)(WebRequest&)) {
        return [this, access, fn, tls](const httplib::Request& req, httplib::Response& res) {
            WebRequest r{req, res, *this, std::nullopt, nullptr};
            const QString token = cookieValue(req, kCookie);
            r.session = sessions_.touch(token);
            if (access != Access::Public) {
                if (!r.session) {
                    // Nothing is written for a request without a session, whatever it asks.
                    r.redirect(QStringLiteral("/login"));
                    return;
                }
                if (access == Access::User && r.session->mustChange) {
                    r.redirect(QStringLiteral("/password"));
                    return;
                }
                if (r.post() && !sameSecret(r.param("csrf"), r.session->csrf)) {
                    r.forbidden(QStringLiteral("页面已失效，请重新打开该页面后再试。"));
                    return;
                }
            }
            if (r.post()) {
                // Forms are only ever sent from our own pages.
                const std::string origin = req.get_header_value("Origin");
                const std::string host = req.get_header_value("Host");
                if (!origin.empty() && origin != "null" &&
                    origin != (tls ? "https://" : "http://") + host) {
                    r.forbidden(QStringLiteral("页面已失效，请重新打开该页面后再试。"));
                    return;
                }
            }
            try {
                // Declared before the handler runs, so that whatever the handler throws, the
                // connection is given back (and its role reset) before the error page is made.
                std::optional<DbSource::Lease> lease =
                    r.session ? db_.lease(r.session->token, r.session->login, r.session->dbPassword,
                                          [this](const QString& key) { return sessions_.touch(key).has_value(); })
                              : std::nullopt;
                if (r.session) {
                    if (!lease) {
                        // His login was removed or refused since he logged in.
                        sessions_.remove(r.session->token);
                        r.redirect(QStringLiteral("/login"));
                        return;
                    }
                    r.db = &lease->db();
                }
                // On a file, the forms that write wait for each other here, in turn, rather than
                // in the engine's busy loop, whose growing sleeps would hold serving threads long
                // after the file is free.
                std::unique_lock<std::mutex> writing(fileWrites_, std::defer_lock);
                if (r.post() && r.session && !r.db->isPostgres()) writing.lock();
                fn(r);
            } catch (const db::DbError& e) {
                // The engine's text goes to the log, never to the page.
                logLine(QStringLiteral("zelta-web: %1 %2: %3")
                            .arg(QString::fromStdString(req.method), QString::fromStdString(req.path), e.text()));
                html::Frame f;
                f.title = QStringLiteral("操作失败");
                f.error = QStringLiteral("操作失败：数据库出错，请稍后再试，或与系统管理员联系。");
                if (r.session) {
                    f.userName = r.session->userName;
                    f.csrf = r.session->csrf;
                }
                r.html(html::page(f, QStringLiteral("<p><a href=\"/worklist\">返回我的待办</a></p>")), 500);
            }
        };
    };

    http_->Get("/", wrap(Access::Public, [](WebRequest& r) {
        r.redirect(r.session ? QStringLiteral("/worklist") : QStringLiteral("/login"));
    }));
    http_->Get("/login", wrap(Access::Public, pages::loginForm));
    http_->Post("/login", wrap(Access::Public, pages::loginPost));
    http_->Post("/logout", wrap(Access::PasswordChange, pages::logout));
    http_->Get("/password", wrap(Access::PasswordChange, pages::passwordForm));
    http_->Post("/password", wrap(Access::PasswordChange, pages::passwordPost));
    http_->Get("/worklist", wrap(Access::User, pages::worklist));
    http_->Get("/self", wrap(Access::User, pages::selfForm));
    http_->Post("/self", wrap(Access::User, pages::selfPost));
    http_->Get("/main", wrap(Access::User, pages::mainForm));
    http_->Post("/main", wrap(Access::User, pages::mainPost));
    http_->Get("/notes", wrap(Access::User, pages::notesForm));
    http_->Post("/notes", wrap(Access::User, pages::notesPost));
    http_->Get("/correct", wrap(Access::User, pages::correctionForm));
    http_->Post("/correct", wrap(Access::User, pages::correctionPost));
    http_->Get("/results", wrap(Access::User, pages::results));
    http_->Get("/results/object", wrap(Access::User, pages::resultObject));
    http_->Get("/payslip", wrap(Access::User, pages::payslip));

    // The page assets: a fixed list, so no other path can ever be served.
    for (const char* name : {"site.css", "site.js"}) {
        const QByteArray body = asset(QString::fromLatin1(name));
        const std::string type = QByteArray(name).endsWith(".css") ? "text/css; charset=utf-8"
                                                                    : "text/javascript; charset=utf-8";
        const std::string content = body.toStdString();
        http_->Get(std::string("/assets/") + name, [content, type](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "public, max-age=3600");
            res.set_content(content, type.c_str());
        });
    }

    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty() || res.status == 303) return;
        html::Frame f;
        switch (res.status) {
            case 404: f.title = QStringLiteral("找不到该页面"); break;
            case 413: f.title = QStringLiteral("提交的内容太大"); break;
            default: f.title = QStringLiteral("请求无法处理"); break;
        }
        const QByteArray page = html::page(f, QStringLiteral("<p><a href=\"/worklist\">返回我的待办</a></p>")).toUtf8();
        res.set_content(page.constData(), static_cast<size_t>(page.size()), "text/html; charset=utf-8");
    });
    http_->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        QString what = QStringLiteral("unknown");
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
        }
        logLine(QStringLiteral("zelta-web: %1 %2: %3").arg(QString::fromStdString(req.method), QString::fromStdString(req.path), what));
        res.status = 500;
        html::Frame f;
        f.title = QStringLiteral("请求无法处理");
        const QByteArray page = html::page(f, QStringLiteral("<p><a href=\"/worklist\">返回我的待办</a></p>")).toUtf8();
        res.set_content(page.constData(), static_cast<size_t>(page.size()), "text/html; charset=utf-8");
    });
}

}  // namespace zelta::web
