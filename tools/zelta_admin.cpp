// zelta-admin: creates, fills and checks databases over the same core as the program.
//   zelta-admin create PATH --admin-login LOGIN --admin-password PASSWORD
//   zelta-admin demo PATH
//   zelta-admin check PATH
//   zelta-admin reset-password PATH --login LOGIN
//   zelta-admin secure --pg CONNINFO [--passwords FILE] [--web-role ROLE]
//   zelta-admin drop-roles --pg CONNINFO
//   zelta-admin backup PATH [DEST]
//   zelta-admin restore BACKUP PATH
// "--pg 'host=... port=... dbname=... user=...'" names a PostgreSQL database in place of PATH;
// its password, like the file's, comes from the setting (ZELTA_DB_PASSWORD or ZeltaDB.ini).
// The user it names is the database's owner, who must be allowed to create roles: a
// database made on a server gets one server role per login and the server's row policies
// (setup/ServerSecurity.h); "secure" converts a database made before.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/AppConfig.h"
#include "db/Database.h"
#include "db/PasswordHash.h"
#include "db/ServerRoles.h"
#include "org/Permissions.h"
#include "setup/Backups.h"
#include "setup/DemoData.h"
#include "setup/Invariants.h"
#include "setup/ServerSecurity.h"
#include "db/Schema.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"

using namespace zelta;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << "usage:\n"
             "  zelta-admin create (PATH | --pg CONNINFO) --admin-login LOGIN --admin-password PASSWORD\n"
             "  zelta-admin demo (PATH | --pg CONNINFO)\n"
             "  zelta-admin check (PATH | --pg CONNINFO)\n"
             "  zelta-admin reset-password (PATH | --pg CONNINFO) --login LOGIN\n"
             "  zelta-admin secure --pg CONNINFO [--passwords FILE] [--web-role ROLE]\n"
             "  zelta-admin drop-roles --pg CONNINFO\n"
             "  zelta-admin backup PATH [DEST]\n"
             "  zelta-admin restore BACKUP PATH\n";
    err().flush();
    return 2;
}

struct Args {
    QString command, path, second, pg, login, password, passwordsFile, webRole;
};

bool parse(const QStringList& a, Args* args) {
    if (a.size() < 2) return false;
    args->command = a.at(1);
    for (int i = 2; i < a.size(); ++i) {
        const QString& k = a.at(i);
        auto next = [&](QString* into) {
            if (i + 1 >= a.size()) return false;
            *into = a.at(++i);
            return true;
        };
        if (k == QLatin1String("--pg")) {
            if (!next(&args->pg)) return false;
        } else if (k == QLatin1String("--admin-login") || k == QLatin1String("--login")) {
            if (!next(&args->login)) return false;
        } else if (k == QLatin1String("--passwords")) {
            if (!next(&args->passwordsFile)) return false;
        } else if (k == QLatin1String("--web-role")) {
            if (!next(&args->webRole)) return false;
        } else if (k == QLatin1String("--admin-password")) {
            if (!next(&args->password)) return false;
        } else if (!k.startsWith(QLatin1String("--")) && args->path.isEmpty()) {
            args->path = k;
        } else if (!k.startsWith(QLatin1String("--")) && args->second.isEmpty()) {
            args->second = k;  // backup's DEST, restore's PATH
        } else {
            return false;
        }
    }
    const bool twoPaths = args->command == QLatin1String("backup") || args->command == QLatin1String("restore");
    if (!args->second.isEmpty() && !twoPaths) return false;
    return !args->path.isEmpty() != !args->pg.isEmpty();  // exactly one target
}

// A new database at the target with the schema laid and `fill` run; refuses to overwrite
// anything. A file is built under a temporary name and renamed into place when done, so an
// interrupted run leaves nothing at PATH and can simply be repeated. Returns where it went.
QString buildTarget(const Args& a, const std::function<void(db::Database&)>& fill) {
    const QString password = app::AppConfig::databasePassword();
    if (a.pg.isEmpty()) {
        db::Database::buildSqliteFile(a.path, password, [&](db::Database& d) {
            db::schema::create(d);
            fill(d);
        });
        return QFileInfo(a.path).absoluteFilePath();
    }
    auto d = db::Database::openPostgres(a.pg, password);
    if (d->tableExists(QStringLiteral("ZeltaMeta")) || d->tableExists(QStringLiteral("Employee")))
        throw db::DbError(QStringLiteral("目标数据库中已有本系统的表，不会覆盖"));
    db::schema::create(*d);
    // Before the first login is made, so every login gets its server role.
    setup::security::install(*d);
    fill(*d);
    return d->describe();
}

// Brings the layout up to date; on a secured server the privileges and policies are laid
// again for the new layout (the views and tables it adds are closed until then).
void upgrade(db::Database& d) {
    const int before = db::schema::version(d);
    db::schema::upgrade(d);
    if (db::schema::version(d) != before && db::roles::active(d)) setup::security::install(d);
}

std::unique_ptr<db::Database> openTarget(const Args& a) {
    const QString password = app::AppConfig::databasePassword();
    auto d = a.pg.isEmpty() ? db::Database::openSqlite(a.path, password)
                            : db::Database::openPostgres(a.pg, password);
    upgrade(*d);
    return d;
}

int runCreate(const Args& a) {
    // Login passwords follow one rule everywhere: surrounding blanks are not part of them.
    const QString password = db::normalizedPassword(a.password);
    if (a.login.trimmed().isEmpty() || password.isEmpty()) {
        err() << "create needs --admin-login and a non-blank --admin-password\n";
        return 2;
    }
    if (password != a.password)
        err() << "note: the blanks around --admin-password are not part of the password\n";
    const QString where = buildTarget(a, [&](db::Database& d) {
        db::inTransaction(d, [&] {
            setup::shipped::fillInitialRows(d, QStringLiteral("我的公司"));
            setup::shipped::createAdministrator(d, a.login.trimmed(), password, QStringLiteral("系统管理员"),
                                             QStringLiteral("系统管理部"), QStringLiteral("系统管理员"));
        });
    });
    out() << "created " << where << "\n";
    out() << "administrator login: " << a.login.trimmed() << "\n";
    return 0;
}

int runDemo(const Args& a) {
    setup::demo::DemoLogins logins;
    const QString where = buildTarget(a, [&](db::Database& d) { logins = setup::demo::fill(d); });
    out() << "created demo database " << where << "\n";
    for (const auto& l : logins.lines) out() << "demo login: " << l << "\n";
    return 0;
}

int runCheck(const Args& a) {
    const QString password = app::AppConfig::databasePassword();
    auto d = a.pg.isEmpty() ? db::Database::openSqlite(a.path, password)
                            : db::Database::openPostgres(a.pg, password);
    // The engine's own check comes first: on a damaged file the rules below would read
    // whatever the damage left and could well find nothing wrong.
    const QStringList damage = d->integrityProblems();
    if (!damage.isEmpty()) {
        for (const QString& p : damage) out() << "integrity: " << p << "\n";
        out() << "check: the database file is damaged (" << damage.size()
              << " finding(s) of the engine's integrity check); restore it from a backup\n";
        return 1;
    }
    upgrade(*d);
    const QStringList problems = setup::invariants::check(*d);
    for (const QString& p : problems) out() << p << "\n";
    if (problems.isEmpty()) {
        out() << "check: no violations in " << d->describe() << "\n";
        return 0;
    }
    out() << "check: " << problems.size() << " violation(s)\n";
    return 1;
}

// For an administrator who forgot his password: a new one-time password, printed once; he
// must choose his own at the next login.
int runResetPassword(const Args& a) {
    if (a.login.trimmed().isEmpty()) {
        err() << "reset-password needs --login\n";
        return 2;
    }
    auto d = openTarget(a);
    const QString password = db::generatePassword();
    const db::Outcome o = org::ResetPasswordOfLogin(*d, a.login, password);
    if (!o) {
        err() << "zelta-admin: " << o.message << "\n";
        return 1;
    }
    out() << "one-time password for " << a.login.trimmed() << ": " << password << "\n";
    out() << "it must be changed at the next login\n";
    return 0;
}

// Converts a server database made before its logins were roles: installs the roles and
// policies and gives every login a role without a password. With --web-role, the browser
// pages' server role (created with the password of ZELTA_WEB_PASSWORD or [Web]
// ServicePassword when missing) may act for every login, one request at a time. With --passwords, every login
// gets a one-time password, written to FILE (readable by the owner only) for the
// administrator to hand out; without, he gives them with reset-password or the permission
// window. Either way each user chooses his own password at his first login.
int runSecure(const Args& a) {
    if (a.pg.isEmpty()) {
        err() << "secure works on a server database: --pg CONNINFO\n";
        return 2;
    }
    std::unique_ptr<QFile> list;
    if (!a.passwordsFile.isEmpty()) {
        list = std::make_unique<QFile>(a.passwordsFile);
        if (!list->open(QIODevice::NewOnly | QIODevice::WriteOnly | QIODevice::Text)) {
            err() << "zelta-admin: cannot create " << a.passwordsFile << " (it must not exist yet): "
                  << list->errorString() << "\n";
            return 1;
        }
        list->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    auto d = openTarget(a);
    setup::security::install(*d);
    const int n = setup::security::createRolesForExistingLogins(*d);
    out() << "server roles for " << n << " login(s) in " << d->describe() << "\n";
    if (list) {
        QTextStream to(list.get());
        int given = 0;
        try {
        db::inTransaction(*d, [&] {
            for (const db::Row& r : d->select(QStringLiteral("select E_ID,U_Name from UserTable order by U_Name"))) {
                const QString password = db::generatePassword();
                if (!db::roles::setLoginPassword(*d, r.id(QStringLiteral("E_ID")), password, true)) continue;
                to << r.text(QStringLiteral("U_Name")) << '\t' << password << '\n';
                ++given;
            }
        });
        } catch (...) {
            list->remove();  // none of its passwords was set
            throw;
        }
        to.flush();
        out() << "one-time passwords for " << given << " login(s) written to " << a.passwordsFile << "\n";
    } else {
        out() << "no login has a password yet: give them with reset-password or the permission window\n";
    }
    out() << "each user must choose his own password at his first login\n";
    if (!a.webRole.isEmpty()) {
        // Its password is a setting of zelta-web's as well; it is never printed.
        setup::security::admitServiceRole(*d, a.webRole.trimmed(), app::AppConfig::webServicePassword());
        out() << "the browser pages' role " << a.webRole.trimmed() << " may act for every login\n";
    }
    return 0;
}

// Server roles belong to the server, not to a database: before a database is dropped, the
// roles of its logins, its group and its right roles go, or they would outlive it.
int runDropRoles(const Args& a) {
    if (a.pg.isEmpty()) {
        err() << "drop-roles works on a server database: --pg CONNINFO\n";
        return 2;
    }
    auto d = db::Database::openPostgres(a.pg, app::AppConfig::databasePassword());
    const QString tag = db::roles::activeTag(*d);
    setup::security::dropRoles(*d);
    out() << (tag.isEmpty() ? QStringLiteral("no server roles in ") : QStringLiteral("server roles dropped for "))
          << d->describe() << "\n";
    return 0;
}

// A server database is backed up by the server's own tools.
int serverBackupNote() {
    err() << "a server database is backed up with pg_dump and restored with pg_restore (see README)\n";
    return 2;
}

// A consistent copy, taken while the program may be in use, kept only when it passes the
// engine's integrity check and the rules of "check".
int runBackup(const Args& a) {
    if (!a.pg.isEmpty()) return serverBackupNote();
    const auto r = setup::backups::BackupDatabaseFile(a.path, a.second, setup::backups::Trigger::Manual,
                                                      app::AppConfig::databasePassword());
    if (!r.ok) {
        err() << "zelta-admin: " << r.message << "\n";
        return 1;
    }
    out() << "backup " << r.file.path << " (" << r.file.size << " bytes), checked\n";
    return 0;
}

// Puts a checked backup in place of PATH; the file it replaces is kept beside the others.
int runRestore(const Args& a) {
    if (!a.pg.isEmpty()) return serverBackupNote();
    if (a.second.isEmpty()) return usage();
    QString kept;
    const db::Outcome o = setup::backups::RestoreBackup(a.path, a.second, setup::backups::defaultFolder(a.second),
                                                        app::AppConfig::databasePassword(), &kept);
    if (!o) {
        err() << "zelta-admin: " << o.message << "\n";
        return 1;
    }
    out() << "restored " << QFileInfo(a.second).absoluteFilePath() << " from " << a.path << "\n";
    if (!kept.isEmpty()) out() << "the replaced file is kept as " << kept << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Args a;
    if (!parse(app.arguments(), &a)) return usage();
    try {
        if (a.command == QLatin1String("create")) return runCreate(a);
        if (a.command == QLatin1String("demo")) return runDemo(a);
        if (a.command == QLatin1String("check")) return runCheck(a);
        if (a.command == QLatin1String("reset-password")) return runResetPassword(a);
        if (a.command == QLatin1String("secure")) return runSecure(a);
        if (a.command == QLatin1String("drop-roles")) return runDropRoles(a);
        if (a.command == QLatin1String("backup")) return runBackup(a);
        if (a.command == QLatin1String("restore")) return runRestore(a);
    } catch (const db::DbError& e) {
        err() << "zelta-admin: " << e.text() << "\n";
        return 3;
    }
    return usage();
}
