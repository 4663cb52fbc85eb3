#include "app/Login.h"

#include <QObject>

#include "db/PasswordHash.h"
#include "org/StaffAccounts.h"

namespace zelta::app {

QString noPasswordMessage() {
    return QObject::tr("登录失败：该账号尚未设置密码，请向系统管理员索取初始密码！");
}

LoginCheck CheckLogin(db::Database& db, const QString& name, const QString& password) {
    LoginCheck out;
    try {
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
        if (!db::verifyPassword(row->text(QStringLiteral("U_Pwd")), oldPassword))
            return {PasswordChange::WrongOldPassword, QObject::tr("修改失败：旧密码错误！")};
        org::setPassword(db, eId, fresh);
    } catch (const db::DbError& e) {
        return {PasswordChange::Failed, QObject::tr("修改失败：") + e.text()};
    }
    return {PasswordChange::Changed, QObject::tr("密码修改成功！")};
}

}  // namespace zelta::app
