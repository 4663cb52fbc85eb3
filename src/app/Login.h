#pragma once

#include <QString>

#include "db/Database.h"

namespace zelta::app {

class LoginThrottle;

// The outcome of a login check.
struct LoginCheck {
    qint64 eId = -1;           // the user's E_ID, -1 when refused
    bool mustChange = false;   // passed with a password the administrator gave: change it now
    bool noPassword = false;   // refused: the account has no password yet
    QString errorText;         // "登录检测失败：..." when the check itself failed

    bool passed() const { return eId >= 0; }
};

// Shown when an account without a password tries to log in.
QString noPasswordMessage();

// How the desktop reaches a PostgreSQL server. A connection text that names no user is a
// server whose logins are roles: the desktop connects as the role of the login being made,
// with the password typed at the login window, and the configuration holds no password. A
// text that names a user is a database not converted yet: that one user, with the password
// of the setting.
struct ServerConnection {
    QString connInfo;
    QString password;
    bool perLogin = false;
    QString error;  // the text names no database, so no role can be named
};
ServerConnection serverConnectionFor(const QString& connInfo, const QString& settingPassword,
                                     const QString& login, const QString& typedPassword);
// Whether the server's refusal of a connection is about the login (wrong password, unknown
// or disabled role) rather than about reaching the server.
bool isLoginRefusal(const QString& errorText);

// Looks the login name up without regard to letter case or surrounding blanks and checks the
// password against the stored Argon2id hash. An account without a stored password cannot log
// in (whoever came first could otherwise claim it). Unknown names and accounts without a
// password take as long to refuse as a wrong password does. On a server whose logins are
// roles the server has checked the password already: the login must be the one the
// connection belongs to.
// After a few failed attempts for one login the next ones wait (LoginThrottle::shared()), so
// passwords cannot be guessed at the speed of the hash.
LoginCheck CheckLogin(db::Database& db, const QString& name, const QString& password);
LoginCheck CheckLogin(db::Database& db, const QString& name, const QString& password, LoginThrottle& throttle);

// Changes the password of user `eId`. The new password and its confirmation must agree
// (ignoring surrounding blanks) and must not be empty; the old one must match. Passwords
// follow the one rule of db::normalizedPassword. A password the administrator gave is
// replaced by an ordinary one.
struct PasswordChange {
    enum Result { Changed, ConfirmMismatch, EmptyPassword, WrongOldPassword, Failed };
    Result result = Failed;
    QString message;  // the text to show

    bool ok() const { return result == Changed; }
};
PasswordChange ChangePassword(db::Database& db, qint64 eId, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation);

}  // namespace zelta::app
