/*
 * Creates a new SQLite database file holding either the shipped rows plus one administrator or the
 * demo company, and returns the logins a newcomer can use. Every refusal (empty path, existing
 * file, bad credentials, unwritable folder) is raised before Database::buildSqliteFile is called,
 * so a refused request writes nothing. Inside the build callback the schema is laid out first and
 * the chosen contents follow.
 */
#include "setup/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"
#include "setup/DemoData.h"

namespace zelta::setup {

// The checks run in this order and only the first failure is returned. The length limit counts
// QString::size, so a 21-character login is refused even when the password is fine.
QString adminCredentialsProblem(const QString& login, const QString& password) {
    if (login.trimmed().isEmpty()) return QStringLiteral("请输入系统管理员的登录名！");
    if (login != login.trimmed()) return QStringLiteral("登录名的首尾不能有空格！");
    if (password.isEmpty()) return QStringLiteral("请输入系统管理员的密码！");
    if (password != password.trimmed()) return QStringLiteral("密码的首尾不能有空格！");
    if (login.size() > 20 || password.size() > 20) return QStringLiteral("登录名和密码都不能超过 20 个字符！");
    return {};
}

NewDatabaseResult createDatabaseFile(const NewDatabaseRequest& request) {
    const QFileInfo target(request.path);
    if (request.path.isEmpty()) throw db::DbError(QStringLiteral("没有给出数据库文件的路径"));
    if (target.exists()) throw db::DbError(QStringLiteral("文件已存在，不会覆盖：%1").arg(request.path));
    // Demo builds ignore the administrator fields, so only the empty kind has its credentials
    // checked.
    if (request.kind == NewDatabaseKind::Empty) {
        const QString problem = adminCredentialsProblem(request.adminLogin, request.adminPassword);
        if (!problem.isEmpty()) throw db::DbError(problem);
    }
    const QDir folder = target.absoluteDir();
    if (!folder.exists() && !QDir().mkpath(folder.absolutePath()))
        throw db::DbError(QStringLiteral("无法建立文件夹：%1").arg(folder.absolutePath()));

    // Built under a temporary name beside the target and renamed into place when complete.
    NewDatabaseResult result;
    // result is captured by reference and filled inside the callback; the caller only gets it if
    // the build finishes without throwing.
    db::Database::buildSqliteFile(request.path, request.databasePassword, [&](db::Database& d) {
        db::schema::create(d);
        if (request.kind == NewDatabaseKind::Demo) {
            result.logins = demo::fill(d).lines;
            return;
        }
        const QString company =
            request.companyName.trimmed().isEmpty() ? QStringLiteral("我的公司") : request.companyName.trimmed();
        // The shipped rows and the administrator go into one transaction, so either both are
        // written or neither.
        db::inTransaction(d, [&] {
            setup::shipped::fillInitialRows(d, company);
            setup::shipped::createAdministrator(d, request.adminLogin, request.adminPassword,
                                             QStringLiteral("系统管理员"), QStringLiteral("系统管理部"),
                                             QStringLiteral("系统管理员"));
        });
        result.logins << QStringLiteral("%1（系统管理员）").arg(request.adminLogin);
    });
    return result;
}

}  // namespace zelta::setup
