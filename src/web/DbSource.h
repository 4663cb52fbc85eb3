#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/Login.h"
#include "db/Database.h"

namespace zelta::web {

// Where the requests of zelta-web get their connections: the desktop's own settings.
// On a file each serving thread keeps one connection of its own to it (Qt SQL connections
// belong to the thread that opened them). On a server whose logins are roles:
//  - with a service role configured ([Web] ServiceRole, admitted by `zelta-admin secure
//    --web-role`), each serving thread keeps one connection as that role, and every request
//    takes on the logged-in user's role on it for its duration (set role) and gives it back
//    at its end: the server's row policies, rights and audit stamps see that user, and the
//    role itself, acting for nobody, may do nothing;
//  - without one, every user's requests run on connections made as his own role, with the
//    password he typed at the login; each thread keeps a few, the least recently used
//    closed first.
// Either way the login itself is checked by the server on a connection as the user's role.
// A server database not converted yet is reached as its one configured user, like a file.
class DbSource {
  public:
    struct Settings {
        QString sqlitePath;     // used when connInfo is empty
        QString connInfo;       // PostgreSQL connection text
        QString dbPassword;     // the file's password, or the configured server user's
        QString serviceRole;    // the pages' pooled role on a server whose logins are roles
        QString servicePassword;
    };
    // ZeltaDB.ini: [DB] Server, else [DBPath] PathStr; the password setting.
    static Settings fromConfig();

    explicit DbSource(Settings settings);
    ~DbSource();

    bool perLogin() const { return perLogin_; }
    // Requests act as their user on the service role's connections.
    bool pooled() const { return perLogin_ && !settings_.serviceRole.isEmpty(); }
    // Whether a session must keep the typed password (to open the user's own connections).
    bool keepsPasswords() const { return perLogin_ && !pooled(); }
    QString describe() const;  // file path or server, never a password

    // Opens the database once: refuses a damaged file and brings an old schema up to date.
    // Throws DbError with the text to show.
    void prepare();

    // The login check on this thread. `refused` without `error`: wrong name or password.
    struct LoginAttempt {
        app::LoginCheck check;
        QString error;  // the database could not be reached (shown as such)
    };
    LoginAttempt login(const QString& name, const QString& password);

    // A connection for one request of a logged-in user, held while the request runs. When
    // pooled, it acts as the user until it is destroyed; then any transaction left open is
    // rolled back and the role given back (a connection that cannot be reset is closed).
    class Lease {
      public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        db::Database& db() const { return *db_; }

      private:
        friend class DbSource;
        Lease(DbSource* source, db::Database* db, bool acting) : source_(source), db_(db), acting_(acting) {}
        DbSource* source_ = nullptr;
        db::Database* db_ = nullptr;
        bool acting_ = false;
    };
    // Nullopt when the user's role may no longer log in (pooled). Throws DbError.
    std::optional<Lease> lease(const QString& key, const QString& login, const QString& password,
                               const std::function<bool(const QString&)>& alive);

    // The role this thread's service connection acts as now ("none" between requests), empty
    // without one; for tests of the pool.
    QString actingRoleOfThisThread();

    // The connection of this thread for a logged-in user (`key` names his session; `password`
    // is used on a server whose logins are roles). `alive` tells whether a session key is
    // still in use, so connections of ended sessions are closed. Throws DbError.
    db::Database& forSession(const QString& key, const QString& login, const QString& password,
                             const std::function<bool(const QString&)>& alive);

  private:
    std::unique_ptr<db::Database> open(const QString& login, const QString& password) const;
    std::unique_ptr<db::Database> openService() const;
    db::Database& serviceConnection();
    void closeServiceConnection();

    Settings settings_;
    bool perLogin_ = false;
    QString tag_;  // the prefix of the logins' roles
    int id_ = 0;
};

}  // namespace zelta::web
