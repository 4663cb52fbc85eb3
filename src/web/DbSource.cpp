#include "web/DbSource.h"

#include <QAtomicInt>
#include <QObject>
#include <list>
#include <unordered_map>

#include "app/AppConfig.h"
#include "db/ConnInfo.h"
#include "db/Schema.h"

namespace zelta::web {

namespace {

QAtomicInt g_sources;

// The connections this thread holds, per source and session key.
struct ThreadConnections {
    struct Entry {
        QString key;
        std::unique_ptr<db::Database> db;
    };
    std::list<Entry> lru;  // most recently used first
};
thread_local std::unordered_map<int, ThreadConnections> t_connections;

constexpr size_t kPerThreadLogins = 4;

}  // namespace

DbSource::Settings DbSource::fromConfig() {
    Settings s;
    s.connInfo = app::AppConfig::serverConnInfo();
    s.sqlitePath = app::AppConfig::databasePath();
    if (s.sqlitePath.isEmpty()) s.sqlitePath = app::AppConfig::defaultDatabasePath();
    s.dbPassword = app::AppConfig::databasePassword();
    return s;
}

DbSource::DbSource(Settings settings) : settings_(std::move(settings)), id_(g_sources.fetchAndAddRelaxed(1) + 1) {
    if (!settings_.connInfo.isEmpty())
        perLogin_ = app::serverConnectionFor(settings_.connInfo, {}, QStringLiteral("x"), {}).perLogin;
}

DbSource::~DbSource() = default;

QString DbSource::describe() const {
    if (settings_.connInfo.isEmpty()) return settings_.sqlitePath;
    const db::ConnInfo info = db::parseConnInfo(settings_.connInfo);
    return QStringLiteral("PostgreSQL: ") + (info.ok() ? info.shown() : QObject::tr("（连接串格式错误）"));
}

std::unique_ptr<db::Database> DbSource::open(const QString& login, const QString& password) const {
    if (settings_.connInfo.isEmpty()) return db::Database::openSqlite(settings_.sqlitePath, settings_.dbPassword);
    const app::ServerConnection c =
        app::serverConnectionFor(settings_.connInfo, settings_.dbPassword, login, password);
    if (!c.error.isEmpty()) throw db::DbError(c.error);
    return db::Database::openPostgres(c.connInfo, c.password);
}

void DbSource::prepare() {
    if (perLogin_) return;  // nothing can be read before someone logs in
    auto d = open({}, {});
    if (const QStringList damage = d->integrityProblems(true); !damage.isEmpty())
        throw db::DbError(QObject::tr("数据库文件已损坏（%1），请用备份恢复，或用 zelta-admin check 检查。")
                              .arg(damage.first()));
    db::schema::upgrade(*d);
}

DbSource::LoginAttempt DbSource::login(const QString& name, const QString& password) {
    LoginAttempt out;
    if (!perLogin_) {
        try {
            db::Database& d = forSession(QStringLiteral("#shared"), {}, {}, {});
            out.check = app::CheckLogin(d, name.trimmed(), password.trimmed());
        } catch (const db::DbError& e) {
            out.error = e.text();
        }
        return out;
    }
    // The server checks the password: a refused connection is a refused login.
    std::unique_ptr<db::Database> d;
    try {
        d = open(name.trimmed(), password.trimmed());
    } catch (const db::DbError& e) {
        if (!app::isLoginRefusal(e.text())) out.error = e.text();
        return out;
    }
    out.check = app::CheckLogin(*d, name.trimmed(), password.trimmed());
    return out;
}

db::Database& DbSource::forSession(const QString& key, const QString& login, const QString& password,
                                   const std::function<bool(const QString&)>& alive) {
    ThreadConnections& mine = t_connections[id_];
    const QString k = perLogin_ ? key : QStringLiteral("#shared");
    for (auto it = mine.lru.begin(); it != mine.lru.end();) {
        if (it->key == k) {
            if (it != mine.lru.begin()) mine.lru.splice(mine.lru.begin(), mine.lru, it);
            return *mine.lru.front().db;
        }
        // Connections of sessions that ended are closed as soon as they are noticed.
        if (perLogin_ && alive && !alive(it->key))
            it = mine.lru.erase(it);
        else
            ++it;
    }
    auto d = open(login, password);
    mine.lru.push_front({k, std::move(d)});
    while (mine.lru.size() > kPerThreadLogins) mine.lru.pop_back();
    return *mine.lru.front().db;
}

}  // namespace zelta::web
