#pragma once

#include <QString>

#include "db/Database.h"

namespace zelta::app {

// The outcome of a login check.
struct LoginCheck {
    qint64 eId = -1;               // the user's E_ID, -1 when refused
    bool passwordMissing = false;  // passed, but the account has no password yet
    QString errorText;             // "登录检测失败：..." when the check itself failed

    bool passed() const { return eId >= 0; }
};

// Looks the login name up without regard to letter case or surrounding blanks and checks the
// password against the stored Argon2id hash. An account without a stored password passes with
// an empty password only, and says so, so the window can insist on a password being set.
LoginCheck CheckLogin(db::Database& db, const QString& name, const QString& password);

// Changes the password of user `eId`. The new password and its confirmation must agree
// (ignoring surrounding blanks) and must not be empty; the old one must match. Stores the
// hash of the new password without surrounding blanks, since the login drops them too.
struct PasswordChange {
    enum Result { Changed, ConfirmMismatch, EmptyPassword, WrongOldPassword, Failed };
    Result result = Failed;
    QString message;  // the text to show

    bool ok() const { return result == Changed; }
};
PasswordChange ChangePassword(db::Database& db, qint64 eId, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation);

}  // namespace zelta::app
