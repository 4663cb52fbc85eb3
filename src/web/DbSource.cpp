#include "web/DbSource.h"

#include <QAtomicInt>
#include <QObject>
#include <list>
#include <unordered_map>
#include <utility>

#include "app/AppConfig.h"
#include "db/ConnInfo.h"
#include "db/Schema.h"
#include "db/ServerRoles.h"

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
const QString kServiceKey = QStringLiteral("#service");

// Takes on a login's role for the next statements, provided the role may still log in (a
// login removed or refused since the session began ends it). The role is a bound value:
// "set role" itself takes no parameters.
bool actAs(db::Database& d, const QString& role) {
    if (d.inTransaction()) d.rollback();
    return d.select(QStringLiteral("select set_config('role', ?, false) where exists "
                                   "(select 1 from pg_roles where rolname = ? and rolcanlogin)"),
                    {role, role})
               .size() == 1;
}

void actAsNobody(db::Database& d) {
    if (d.inTransaction()) d.rollback();
    d.scalar(QStringLiteral("select set_config('role', 'none', false)"));
}

}  // namespace

DbSource::Settings DbSource::fromConfig() {
    Settings s;
    s.connInfo = app::AppConfig::serverConnInfo();
    s.sqlitePath = app::AppConfig::databasePath();
    if (s.sqlitePath.isEmpty()) s.sqlitePath = app::AppConfig::defaultDatabasePath();
    s.dbPassword = app::AppConfig::databasePassword();
    s.serviceRole = app::AppConfig::webServiceRole();
    if (!s.serviceRole.isEmpty()) s.servicePassword = app::AppConfig::webServicePassword();
    return s;
}

DbSource::DbSource(Settings settings) : settings_(std::move(settings)), id_(g_sources.fetchAndAddRelaxed(1) + 1) {
    if (!settings_.connInfo.isEmpty()) {
        perLogin_ = app::serverConnectionFor(settings_.connInfo, {}, QStringLiteral("x"), {}).perLogin;
        tag_ = db::roles::databaseTag(db::parseConnInfo(settings_.connInfo).value(QStringLiteral("dbname")));
    }
}

DbSource::~DbSource() = default;

QString DbSource::describe() const {
    if (settings_.connInfo.isEmpty()) return settings_.sqlitePath;
    const db::ConnInfo info = db::parseConnInfo(settings_.connInfo);
    QString out = QStringLiteral("PostgreSQL: ") + (info.ok() ? info.shown() : QObject::tr("（连接串格式错误）"));
    if (pooled()) out += QStringLiteral(" (service role %1)").arg(settings_.serviceRole);
    return out;
}

std::unique_ptr<db::Database> DbSource::open(const QString& login, const QString& password) const {
    if (settings_.connInfo.isEmpty()) return db::Database::openSqlite(settings_.sqlitePath, settings_.dbPassword);
    const app::ServerConnection c =
        app::serverConnectionFor(settings_.connInfo, settings_.dbPassword, login, password);
    if (!c.error.isEmpty()) throw db::DbError(c.error);
    return db::Database::openPostgres(c.connInfo, c.password);
}

std::unique_ptr<db::Database> DbSource::openService() const {
    db::ConnInfo info = db::parseConnInfo(settings_.connInfo);
    if (!info.ok()) throw db::DbError(info.error);
    db::ConnInfo out;
    for (const auto& kv : info.params)
        if (kv.first != QLatin1String("user") && kv.first != QLatin1String("password")) out.params.push_back(kv);
    out.params.push_back({QStringLiteral("user"), settings_.serviceRole});
    return db::Database::openPostgres(out.shown(), settings_.servicePassword);
}

db::Database& DbSource::serviceConnection() {
    ThreadConnections& mine = t_connections[id_];
    if (mine.lru.empty() || mine.lru.front().key != kServiceKey) {
        mine.lru.clear();
        mine.lru.push_front({kServiceKey, openService()});
    }
    return *mine.lru.front().db;
}

void DbSource::closeServiceConnection() { t_connections[id_].lru.clear(); }

QString DbSource::actingRoleOfThisThread() {
    ThreadConnections& mine = t_connections[id_];
    if (!pooled() || mine.lru.empty()) return {};
    return mine.lru.front().db->scalar(QStringLiteral("select current_setting('role')")).toString();
}

std::optional<DbSource::Lease> DbSource::lease(const QString& key, const QString& login, const QString& password,
                                               const std::function<bool(const QString&)>& alive) {
    if (!pooled()) return Lease(this, &forSession(key, login, password, alive), false);
    db::Database* d = &serviceConnection();
    const QString role = db::roles::roleName(tag_, login);
    bool acting = false;
    try {
        acting = actAs(*d, role);
    } catch (const db::DbError&) {
        // A connection the server dropped is opened again once.
        closeServiceConnection();
        d = &serviceConnection();
        acting = actAs(*d, role);
    }
    if (!acting) return std::nullopt;
    return Lease(this, d, true);
}

DbSource::Lease::Lease(Lease&& other) noexcept
    : source_(other.source_), db_(other.db_), acting_(std::exchange(other.acting_, false)) {}

DbSource::Lease::~Lease() {
    if (!acting_) return;
    try {
        actAsNobody(*db_);
    } catch (...) {
        // The next request must not find this user's role on it: the connection goes.
        source_->closeServiceConnection();
    }
}

void DbSource::prepare() {
    if (pooled()) {
        openService();  // a wrong service password shows at the start, not at the first login
        return;
    }
    if (perLogin_) return;  // nothing can be read before someone logs in
    auto d = open({}, {});
    if (const QStringList damage = d->integrityProblems(true); !damage.isEmpty())
        throw db::DbError(QObject::tr("数据库文件已损坏（%1），请用备份恢复，或用 zelta-admin check 检查。")
                              .arg(damage.first()));
    db::schema::upgrade(*d);
    // Many browsers read while one writes: with a write-ahead log a reader never waits for a
    // writer's commit, nor a writer for readers. It stays the file's mode, for the desktop too
    // (the file lives on this machine: the log needs memory shared between the programs).
    if (!d->isPostgres()) d->scalar(QStringLiteral("pragma journal_mode=wal"));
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
