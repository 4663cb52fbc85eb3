#include "app/Login.h"

#include <QObject>

#include "app/LoginThrottle.h"

#include "db/ConnInfo.h"
#include "db/PasswordHash.h"
#include "db/ServerRoles.h"
#include "org/StaffAccounts.h"

namespace zelta::app {

QString noPasswordMessage() {
    return QObject::tr("登录失败：该账号尚未设置密码，请向系统管理员索取初始密码！");
}

ServerConnection serverConnectionFor(const QString& connInfo, const QString& settingPassword,
                                     const QString& login, const QString& typedPassword) {
    ServerConnection out;
    const db::ConnInfo info = db::parseConnInfo(connInfo);
    if (info.ok() && !info.value(QStringLiteral("user")).isEmpty()) {
        out.connInfo = connInfo;
        out.password = settingPassword;
        return out;
    }
    out.perLogin = true;
    out.password = db::normalizedPassword(typedPassword);
    out.connInfo = db::roles::connInfoForLogin(connInfo, login);
    if (out.connInfo.isEmpty())
        out.error = info.ok() ? QObject::tr("服务器连接串中缺少数据库名（dbname）") : info.error;
    return out;
}

bool isLoginRefusal(const QString& errorText) {
    // The server's own words for a refused login (SQLSTATE 28P01 and 28000), in English and
    // in its Chinese translation, and the client library's when no password was typed.
    const auto has = [&](const char* w) { return errorText.contains(QString::fromUtf8(w), Qt::CaseInsensitive); };
    return has("authentication failed") || has("not permitted to log in") || has("no password supplied") ||
           (has("role") && has("does not exist")) || has("认证失败") || has("不允许登录") ||
           (has("角色") && has("不存在"));
}

namespace {

// On a server whose logins are roles, the server checked the password when the connection
// was made as the role of `name`: what is left is to find the login and whether its
// password must be changed ("!" in U_Pwd).
LoginCheck checkLogin(db::Database& db, const QString& name, const QString& password);

LoginCheck checkServerLogin(db::Database& db, const QString& tag, const QString& name, const QString& password) {
    LoginCheck out;
    const auto row = db.selectOne(
        QStringLiteral("select E_ID,U_Name,U_Pwd from UserTable where lower(U_Name)=lower(?) order by E_ID"),
        {name.trimmed()});
    if (!row) return out;
    const QString connectedAs = db.scalar(QStringLiteral("select session_user")).toString();
    if (connectedAs != db::roles::roleName(tag, row->text(QStringLiteral("U_Name")))) return out;
    // The password the program set, not one the user gave his role by hand.
    if (!db::roles::programAcceptsPassword(db, db::normalizedPassword(password))) return out;
    out.eId = row->id(QStringLiteral("E_ID"));
    out.mustChange = db::mustChangePassword(row->text(QStringLiteral("U_Pwd")));
    return out;
}

}  // namespace

LoginCheck CheckLogin(db::Database& db, const QString& name, const QString& password) {
    return CheckLogin(db, name, password, LoginThrottle::shared());
}

LoginCheck CheckLogin(db::Database& db, const QString& name, const QString& password, LoginThrottle& throttle) {
    const QString key = LoginThrottle::key(db.describe(), name);
    throttle.waitBeforeAttempt(key);
    LoginCheck out = checkLogin(db, name, password);
    if (out.passed())
        throttle.passed(key);
    else if (out.errorText.isEmpty())
        throttle.failed(key);
    return out;
}

namespace {

LoginCheck checkLogin(db::Database& db, const QString& name, const QString& password) {
    LoginCheck out;
    try {
        if (const QString tag = db::roles::activeTag(db); !tag.isEmpty()) return checkServerLogin(db, tag, name, password);
        // Login names are unique without regard to case; the order only makes the pick
        // definite should a database hold duplicates anyway.
        const auto row = db.selectOne(
            QStringLiteral(
                "select E_ID,U_Pwd from UserTable where lower(U_Name)=lower(?) order by E_ID"),
            {name.trimmed()});
        if (!row) {
            db::verifyAgainstDummy(password);
            return out;
        }
        const QString stored = row->text(QStringLiteral("U_Pwd"));
        if (!db::verifyPassword(stored, password)) {
            out.noPassword = !db::isPasswordSet(stored);
            return out;
        }
        out.eId = row->id(QStringLiteral("E_ID"));
        out.mustChange = db::mustChangePassword(stored);
    } catch (const db::DbError& e) {
        out = LoginCheck{};
        out.errorText = QObject::tr("登录检测失败：") + e.text();
    }
    return out;
}

}  // namespace

PasswordChange ChangePassword(db::Database& db, qint64 eId, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation) {
    const QString fresh = db::normalizedPassword(newPassword);
    if (fresh != db::normalizedPassword(confirmation))
        return {PasswordChange::ConfirmMismatch, QObject::tr("修改失败：新密码和确认密码不一致！")};
    if (fresh.isEmpty())
        return {PasswordChange::EmptyPassword, QObject::tr("修改失败：新密码不能为空！")};
    try {
        const auto row =
            db.selectOne(QStringLiteral("select U_Pwd from UserTable where E_ID=?"), {eId});
        if (!row)
            return {PasswordChange::Failed,
                    QObject::tr("修改失败：") + QObject::tr("找不到该用户的登录信息")};
        if (db::roles::active(db)) {
            // The server proves the old password and clears the mark in one step.
            if (!db::roles::changeOwnPassword(db, db::normalizedPassword(oldPassword), fresh))
                return {PasswordChange::WrongOldPassword, QObject::tr("修改失败：旧密码错误！")};
            return {PasswordChange::Changed, QObject::tr("密码修改成功！")};
        }
        if (!db::verifyPassword(row->text(QStringLiteral("U_Pwd")), oldPassword))
            return {PasswordChange::WrongOldPassword, QObject::tr("修改失败：旧密码错误！")};
        org::setPassword(db, eId, fresh);
    } catch (const db::DbError& e) {
        return {PasswordChange::Failed, QObject::tr("修改失败：") + e.text()};
    }
    return {PasswordChange::Changed, QObject::tr("密码修改成功！")};
}

}  // namespace zelta::app
