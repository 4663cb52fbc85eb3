#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/Login.h"
#include "db/Database.h"

namespace zelta::web {

// Where the requests of zelta-web get their connections: the desktop's own settings.
// On a file each serving thread keeps one connection of its own to it (Qt SQL connections
// belong to the thread that opened them). On a server whose logins are roles every user's
// requests run on connections made as his own role, with the password he typed at the login,
// so the server's row policies hold for the browser as they do for the desktop; each thread
// keeps a few of them, the least recently used closed first. A server database not converted
// yet is reached as its one configured user, like a file.
class DbSource {
  public:
    struct Settings {
        QString sqlitePath;     // used when connInfo is empty
        QString connInfo;       // PostgreSQL connection text
        QString dbPassword;     // the file's password, or the configured server user's
    };
    // ZeltaDB.ini: [DB] Server, else [DBPath] PathStr; the password setting.
    static Settings fromConfig();

    explicit DbSource(Settings settings);
    ~DbSource();

    bool perLogin() const { return perLogin_; }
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

    // The connection of this thread for a logged-in user (`key` names his session; `password`
    // is used on a server whose logins are roles). `alive` tells whether a session key is
    // still in use, so connections of ended sessions are closed. Throws DbError.
    db::Database& forSession(const QString& key, const QString& login, const QString& password,
                             const std::function<bool(const QString&)>& alive);

  private:
    std::unique_ptr<db::Database> open(const QString& login, const QString& password) const;

    Settings settings_;
    bool perLogin_ = false;
    int id_ = 0;
};

}  // namespace zelta::web
